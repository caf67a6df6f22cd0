#include "app/shared/folder_copy.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "host/replay/replay_drive.h"

namespace fs = std::filesystem;

namespace {

fs::path makeTemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "pentra2-replay-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw fs::filesystem_error("cannot make a temporary folder", std::error_code(errno, std::generic_category()));
  }
  return pattern;
}

}  // namespace

FolderCopy::FolderCopy(const fs::path& source) : path_(makeTemporaryFolder()) {
  try {
    copyDrawingFolder(source, path_);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    throw;
  }
}

FolderCopy::~FolderCopy() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}
