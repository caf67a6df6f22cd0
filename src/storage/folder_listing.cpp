/*
 * Turns host file names into fixed-width entries and prints them as a folder listing.
 * listDirectory writes the header, two fixed entries for the folder itself and its parent, the
 * drive's entries in the order given, and the free space; writeEntry breaks the lines.
 */
#include "storage/folder_listing.h"

#include <algorithm>
#include <string>

#include "device/upper_case.h"
#include "storage/error_sites.h"

namespace {

constexpr int kEntryWidth = 18;

char shownChar(char c) {
  if (static_cast<unsigned char>(c) < 32 || c == 127) return '?';
  return upperCase(c);
}

void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  std::size_t shown = std::min(text.size(), width);
  for (std::size_t i = 0; i < shown; ++i) out += shownChar(text[i]);
  out.append(width - shown, ' ');
}

void writeEntry(Display& display, std::string_view entry) {
  display.writeChars(entry);
  // Ends the line when another entry would not fit. With 80 columns, column 55 gives 54 + 18 = 72
  // and the line goes on; column 73 gives 90 and ends it.
  if (display.textColumn() - 1 + kEntryWidth > display.columns()) display.endLine();
}

}  // namespace

std::string listingEntry(std::string_view hostName, bool isFolder) {
  auto dot = hostName.find('.');
  std::string_view base = hostName.substr(0, dot);
  std::string_view extension;
  if (dot != std::string_view::npos) {
    extension = hostName.substr(dot + 1);
    // "archive.tar.gz" keeps "tar" and shows as "ARCHIVE .TAR"; a name ending in its only dot has
    // an empty extension and shows no dot.
    extension = extension.substr(0, extension.find('.'));
  }

  std::string entry;
  appendPadded(entry, base, 8);
  if (extension.empty()) {
    entry.append(4, ' ');
  } else {
    entry += '.';
    appendPadded(entry, extension, 3);
  }
  entry += isFolder ? "<DIR> " : "      ";
  return entry;
}

void listDirectory(Display& display, const Drive& drive, std::string_view folder) {
  // C:\ is the folder the program started in, and it never changes folder.
  display.printText("C:\\");
  FolderContents contents = drive.listFolder(folder, storage::site::kListFolder);

  writeEntry(display, "        .   <DIR> ");
  writeEntry(display, "        ..  <DIR> ");
  for (const auto& entry : contents.entries) {
    writeEntry(display, listingEntry(entry.name, entry.isFolder));
  }
  display.endLine();
  display.printText(" " + std::to_string(contents.freeBytes) + " Bytes free");
}
