#include "host/replay/kept_files.h"

#include <fstream>
#include <system_error>

#include "device/drive.h"
#include "host/replay/replay_drive.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAbsentList = ".absent";

}  // namespace

fs::path KeptFiles::folderOf(const fs::path& journal) { return fs::path(journal.string() + ".before"); }

KeptFiles::KeptFiles(const fs::path& journal) : folder_(folderOf(journal)) {
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(folder_, error); !error && entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    if (entry->is_regular_file() && entry->path().filename() != kAbsentList) {
      kept_.insert(entry->path().lexically_relative(folder_).string());
    }
  }
  std::ifstream list(folder_ / kAbsentList);
  for (std::string line; std::getline(list, line);) {
    if (line.empty()) continue;
    kept_.insert(line);
    absent_.insert(line);
  }
}

void KeptFiles::noteAbsent(const std::string& relative) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / kAbsentList, std::ios::app) << relative << '\n';
  kept_.insert(relative);
  absent_.insert(relative);
}

void KeptFiles::inherit(const KeptFiles& earlier) {
  if (folder_.empty()) return;
  std::error_code error;
  for (const std::string& relative : earlier.kept_) {
    if (kept_.contains(relative)) continue;
    if (earlier.absent_.contains(relative)) {
      noteAbsent(relative);
      continue;
    }
    const fs::path to = folder_ / relative;
    fs::create_directories(to.parent_path(), error);
    fs::create_hard_link(earlier.folder_ / relative, to, error);
    if (error) fs::copy_file(earlier.folder_ / relative, to, fs::copy_options::overwrite_existing, error);
    if (!error) kept_.insert(relative);
  }
}

void KeptFiles::keep(const fs::path& startFolder, const fs::path& relative) {
  const std::string name = relative.string();
  if (folder_.empty() || kept_.contains(name)) return;
  std::error_code error;
  const fs::path file = startFolder / relative;
  if (!fs::is_regular_file(file, error)) {
    noteAbsent(name);
    return;
  }
  const fs::path to = folder_ / relative;
  fs::create_directories(to.parent_path(), error);
  if (fs::copy_file(file, to, fs::copy_options::overwrite_existing, error)) kept_.insert(name);
}

void KeptFiles::fillScratch(const fs::path& startFolder, const fs::path& scratch) const {
  copyDrawingFolder(startFolder, scratch);
  fs::create_directory(scratch / kJournalFolder);
  std::error_code error;
  for (const std::string& relative : kept_) {
    const fs::path target = scratch / relative;
    if (absent_.contains(relative)) {
      fs::remove(target, error);
      continue;
    }
    fs::create_directories(target.parent_path(), error);
    fs::copy_file(folder_ / relative, target, fs::copy_options::overwrite_existing);
  }
}
