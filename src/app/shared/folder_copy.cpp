#include "app/shared/folder_copy.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "host/keys/key_journal.h"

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
    for (const auto& entry : fs::directory_iterator(source)) {
      if (isJournalFolderName(entry.path().filename().string())) continue;
      fs::copy(entry.path(), path_ / entry.path().filename(),
               fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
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
