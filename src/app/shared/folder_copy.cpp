/*
 * Makes a new folder under the system's temporary one, fills it from the source and deletes it
 * with the object, keeping the entries left out for tellSkipped.
 */
#include "app/shared/folder_copy.h"

#include <stdlib.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <system_error>

#include "host/replay/replay_drive.h"

namespace fs = std::filesystem;

namespace {

fs::path makeTemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "pentra2-replay-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in pattern itself, so pattern is the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw fs::filesystem_error("cannot make a temporary folder", std::error_code(errno, std::generic_category()));
  }
  return pattern;
}

}  // namespace

FolderCopy::FolderCopy(const fs::path& source) : path_(makeTemporaryFolder()) {
  try {
    skipped_ = copyDrawingFolder(source, path_);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the half-filled folder is removed
    // here.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    throw;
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
