// Host files under the data-file services: what a refusal of the host means
// as an error code, and opening one regular file.
#pragma once
#include <filesystem>
#include <string>

#include "device/stop.h"

// What the program was doing when the host refused, which decides the code
// of some errors.
enum class HostStep { Folder, OpenToRead, OpenExisting, Create, Transfer };

int errorCodeOf(int err, HostStep step);

enum class FileAccess { Read, Write };

// An open host file. A file opened for writing is new: an unnamed file in
// its folder where the file system has them, else one under a hidden
// temporary name, locked while it is written. It replaces the target only
// when it is complete (commitFile), so an interrupted write leaves the old
// file, or none, where it was. Where no new file can be made, or the new one
// runs out of room, the target is written in place, its old bytes kept in
// memory and put back when the write does not finish.
// Everything after the open is done relative to the folder's handle, never
// by a path looked up again.
struct OpenedFile {
  int fd = -1;
  int folder = -1;        // the folder's handle when writing, owned
  std::string name{};     // the target's name in folder
  std::string temporary{};  // the hidden name of a new named file
  bool unnamed = false;   // a new file without a name yet
  bool inPlace = false;   // the target itself, its old bytes in kept
  std::string kept{};
};

// Opens file for reading, or for writing. existed tells whether the file
// was there before, which decides the code when writing is refused. A file
// whose write bits are all clear is read-only for everyone: writing it stops
// with "Path/File access error". Anything but a regular file stops with
// "Path/File access error".
OpenedFile openRegularFile(const std::filesystem::path& file, FileAccess access, bool existed,
                           ErrorSite site);

// Opens name in the folder of the handle folder for writing, as above; the
// handle is the file's from then on. No open follows a link.
OpenedFile openFileInFolder(int folder, const std::string& name, bool existed, ErrorSite site);

// When the new file has run out of room (ENOSPC, EDQUOT): goes on in the
// target itself, what was written so far moved into it, when the old bytes
// fit in memory. 0 when done, else the errno the write is to fail with.
int continueInPlace(OpenedFile& file, int err);

// Puts a complete written file in place of its target: flushed to disk,
// given its name and closed. Closes a file opened for reading. On failure
// the target is left as it was and the program stops with the error's code.
void commitFile(OpenedFile& file, ErrorSite site);

// Closes the file; a written one is removed, its target left as it was.
// Never fails.
void discardFile(OpenedFile& file);
