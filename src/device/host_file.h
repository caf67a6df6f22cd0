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

// Opens file for reading, or for writing (made, or cut to nothing when it
// exists). existed tells whether the file was there before, which decides
// the code when writing is refused. Anything but a regular file stops with
// "Path/File access error".
int openRegularFile(const std::filesystem::path& file, FileAccess access, bool existed,
                    const Where& where);
