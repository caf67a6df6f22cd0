// The folder listing of the Load command: a header line naming the current
// folder, 18-character entries side by side, then the free space.
#pragma once
#include <string>
#include <string_view>

#include "device/drive.h"
#include "device/display.h"

// The 18 characters of one entry: 8 for the base name, 4 for "." and the
// extension, "<DIR> " or 6 blanks. A host name longer than 8 + 3 is cut as the
// file-name rules cut typed names (base to 8, extension to 3, the extension
// ending at a second "."); letters are shown upper case, control bytes as "?".
std::string listingEntry(std::string_view hostName, bool isFolder);

// Lists folder at the text cursor. A folder that does not exist stops with
// "File not found" after the header line.
void listDirectory(Display& display, const Drive& drive, std::string_view folder);
