// Host files under the data-file services: what a refusal of the host means
// as an error code, and opening one regular file.
#pragma once
#include <filesystem>

#include "device/stop.h"

// What the program was doing when the host refused, which decides the code
// of some errors.
enum class HostStep { Folder, OpenToRead, OpenExisting, Create, Transfer };

int errorCodeOf(int err, HostStep step);

enum class FileAccess { Read, Write };

// An open host file. A file opened for writing is a new file under a
// hidden temporary name beside its target: it replaces the target only
// when it is complete (commitFile), so an interrupted write leaves the old
// file, or none, where it was.
struct OpenedFile {
  int fd = -1;
  std::filesystem::path temporary;  // empty when reading
  std::filesystem::path target;
};

// Opens file for reading, or for writing. existed tells whether the file
// was there before, which decides the code when writing is refused; an
// existing file that may not be written is refused as before, though it is
// replaced rather than written. Anything but a regular file stops with
// "Path/File access error".
OpenedFile openRegularFile(const std::filesystem::path& file, FileAccess access, bool existed,
                           ErrorSite site);

// Puts a complete written file in place of its target: flushed to disk,
// closed and renamed. Closes a file opened for reading. On failure the
// temporary file is removed and the program stops with the error's code.
void commitFile(OpenedFile& file, ErrorSite site);

// Closes the file; a written one is removed, its target left as it was.
// Never fails.
void discardFile(OpenedFile& file);
