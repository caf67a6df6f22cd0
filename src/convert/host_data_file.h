// Data files under host paths: the converter reads and writes the program's
// number-line files at any host name. Output goes to a temporary name in
// the target's folder and is renamed into place, so a failure leaves no
// half-written file. Errors are thrown as ConvertError or ProgramStop.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "device/data_file.h"

// The file handed on is name; it opens path.
void readHostDataFile(const std::filesystem::path& path,
                      const std::function<void(DataFile&, std::string_view name)>& read);
void writeHostDataFile(const std::filesystem::path& path,
                       const std::function<void(DataFile&, std::string_view name)>& write);

// The folder that holds path ("." for a bare name).
std::filesystem::path folderOf(const std::filesystem::path& path);

// Refuses a missing input or a folder.
void requireInputFile(const std::filesystem::path& path);

std::string readBytes(const std::filesystem::path& path);

// Whether the program's Load can open a file of this name ("NAME.PIC", NAME
// of 1 to 8 characters of a DOS name, any case).
bool loadableName(const std::string& name);
