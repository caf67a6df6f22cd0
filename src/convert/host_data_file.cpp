#include "convert/host_data_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "convert/conversion.h"
#include "device/dos_path.h"
#include "device/upper_case.h"

namespace fs = std::filesystem;

fs::path folderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

void requireInputFile(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) {
    failOn(path, std::string(errorMessage(error::FileNotFound)));
  }
  if (ec) failOn(path, ec.message());
  if (fs::is_directory(status)) failOn(path, "is a folder, not a file");
}

std::string readBytes(const fs::path& path) {
  requireInputFile(path);
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::system_error(errno, std::generic_category(), "open");
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw std::system_error(errno, std::generic_category(), "read");
  return bytes;
}

void readHostDataFile(const fs::path& path,
                      const std::function<void(DataFile&, std::string_view name)>& read) {
  requireInputFile(path);
  DataFile file([](std::string_view name, FileAccess access, const Where& where) {
    return openRegularFile(fs::path(name), access, true, where);
  });
  read(file, path.string());
}

void writeHostDataFile(const fs::path& path,
                       const std::function<void(DataFile&, std::string_view name)>& write) {
  std::error_code ec;
  fs::path folder = folderOf(path);
  if (!fs::is_directory(folder, ec)) failOn(path, std::string(errorMessage(error::PathNotFound)));
  if (fs::is_directory(path, ec)) failOn(path, "is a folder, not a file");
  if (fs::exists(path, ec) && access(path.c_str(), W_OK) != 0) {
    failOn(path, std::string(errorMessage(error::PermissionDenied)));
  }
  const bool existed = fs::exists(path, ec);
  DataFile file([&](std::string_view, FileAccess access, const Where& where) {
    return openRegularFile(path, access, existed, where);
  });
  write(file, path.string());
}

bool loadableName(const std::string& name) {
  std::string upper = upperCase(name);
  if (upper.size() < 5 || !upper.ends_with(".PIC")) return false;
  std::string stem = upper.substr(0, upper.size() - 4);
  if (stem.size() > 8 || stem.find('.') != std::string::npos) return false;
  try {
    DosPath dos = dosPath(upper);
    return dos.folders.empty() && dos.name == upper;
  } catch (const ProgramStop&) {
    return false;
  }
}
