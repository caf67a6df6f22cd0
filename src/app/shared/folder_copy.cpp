#include "app/shared/folder_copy.h"

#include <stdlib.h>

#include <cerrno>
#include <ostream>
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
    copyFolder(source, path_, true);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    throw;
  }
}

// Entry by entry, links not followed; a folder that is the copy itself (a
// temporary folder inside source) is not entered.
void FolderCopy::copyFolder(const fs::path& from, const fs::path& to, bool top) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path& path = entry.path();
    if (top && isJournalFolderName(path.filename().string())) continue;
    const fs::path target = to / path.filename();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      fs::copy_symlink(path, target);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(path, target);
    } else if (fs::is_directory(status)) {
      if (fs::equivalent(path, path_)) continue;
      fs::create_directory(target, path);
      copyFolder(path, target, false);
    } else {
      skipped_.push_back(path);
    }
  }
}

void FolderCopy::tellSkipped(std::ostream& out, std::string_view program) const {
  for (const fs::path& path : skipped_) {
    out << program << ": not copied, neither a file nor a folder: " << path.string() << "\n";
  }
}

FolderCopy::~FolderCopy() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}
