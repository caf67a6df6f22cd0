/*
 * Keeps earlier versions of files on disk and puts them back into a scratch folder. kept_ has
 * every path that is dealt with, and absent_ those of them that had no file; the constructor reads
 * both from the folder, and later additions go to the disk and the sets. A path in kept_ is not
 * kept again, so the first version wins. A state is another object of the same class on a folder
 * below this one. An object without a folder keeps nothing.
 */
#include "host/replay/kept_files.h"

#include <algorithm>
#include <system_error>

#include "device/drive.h"
#include "device/whole_number.h"
#include "host/replay/replay_drive.h"
#include "host/keys/text_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAbsentList = ".absent";
constexpr const char* kStates = ".at";

// Anything but a regular file counts as missing. Two missing files are the same, and one missing
// file differs from one that is there.
bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  const bool hasA = fs::is_regular_file(a, error);
  if (hasA != fs::is_regular_file(b, error)) return false;
  if (!hasA) return true;
  return sameBytes(a, b);
}

}  // namespace

fs::path KeptFiles::folderOf(const fs::path& journal) { return fs::path(journal.string() + ".before"); }

KeptFiles::KeptFiles(const fs::path& journal) : KeptFiles(Folder{folderOf(journal)}) {}

KeptFiles::KeptFiles(Folder folder) : folder_(std::move(folder.path)) {
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(folder_, error); !error && entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    // The states have files under the same relative paths, which must not be taken for the
    // journal's own.
    if (entry.depth() == 0 && entry->path().filename() == kStates) {
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file() && entry->path().filename() != kAbsentList) {
      kept_.insert(entry->path().lexically_relative(folder_).string());
    }
  }
  const std::string list = textOf(folder_ / kAbsentList).value_or("");
  for (std::size_t at = 0; at < list.size();) {
    // A last line without a line end runs to the end of the text.
    const std::size_t end = std::min(list.find('\n', at), list.size());
    const std::string line = list.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    kept_.insert(line);
    absent_.insert(line);
  }
}

void KeptFiles::noteAbsent(const std::string& relative) {
  // The folder may not exist before the first path is noted.
  fs::create_directories(folder_);
  writeText(folder_ / kAbsentList, relative + '\n', true);
  kept_.insert(relative);
  absent_.insert(relative);
}

// Folder marks the path as the folder itself, so that it is not taken for a journal's path and
// given ".before". A line without a state gives an empty object; nothing is created here.
KeptFiles KeptFiles::stateAt(std::size_t line) const {
  return KeptFiles(Folder{folder_ / kStates / std::to_string(line)});
}

// The lines come in the order of the directory, which is not sorted. Names that are not numbers
// are passed over.
std::vector<std::size_t> KeptFiles::stateLines() const {
  std::vector<std::size_t> lines;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder_ / kStates, error)) {
    const std::optional<long long> line = wholeNumber(entry.path().filename().string(), 0);
    if (line) lines.push_back(static_cast<std::size_t>(*line));
  }
  return lines;
}

void KeptFiles::inherit(const KeptFiles& earlier) {
  if (folder_.empty()) return;
  // States are taken over by the same method. noteState fills a state only through keep, so it has
  // no states of its own and this goes one level deep.
  for (std::size_t line : earlier.stateLines()) {
    KeptFiles state = stateAt(line);
    state.inherit(earlier.stateAt(line));
  }
  std::error_code error;
  for (const std::string& relative : earlier.kept_) {
    if (kept_.contains(relative)) continue;
    if (earlier.absent_.contains(relative)) {
      noteAbsent(relative);
      continue;
    }
    const fs::path to = folder_ / relative;
    fs::create_directories(to.parent_path(), error);
    // A link shares its contents with the earlier run's file, so a kept file must not be written
    // to in place. Links do not work across file systems, hence the copy.
    fs::create_hard_link(earlier.folder_ / relative, to, error);
    if (error) copyFile(earlier.folder_ / relative, to, true, error);
    if (!error) kept_.insert(relative);
  }
}

// Has to be called before the file is written over; what it finds is taken as the old version.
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
  // After a failed copy the path is not entered, so a later call tries again.
  if (copyFile(file, to, true, error)) kept_.insert(name);
}

void KeptFiles::noteState(std::size_t line, const fs::path& startFolder, const fs::path& scratch,
                          const std::set<std::string>& written) {
  if (folder_.empty()) return;
  // The lines from here on are this run's: states kept for them by the runs
  // before are of keys that are gone.
  std::error_code error;
  for (std::size_t later : stateLines()) {
    // With states at 5, 9 and 12, noting 9 removes 9 and 12 and leaves 5.
    if (later >= line) fs::remove_all(folder_ / kStates / std::to_string(later), error);
  }
  std::set<std::string> paths = written;
  // Kept files count too: the scratch folder began with their old versions, which the start folder
  // may no longer have.
  paths.insert(kept_.begin(), kept_.end());
  // Opened only after the removal above, or the old state's paths would be read in and keep would
  // skip them.
  KeptFiles state = stateAt(line);
  for (const std::string& relative : paths) {
    if (!sameFile(startFolder / relative, scratch / relative)) state.keep(startFolder, relative);
  }
}

void KeptFiles::fillScratch(const fs::path& startFolder, const fs::path& scratch) const {
  copyDrawingFolder(startFolder, scratch);
  fs::create_directory(scratch / kJournalFolder);
  // Comes after the copy, so that the old versions replace the present ones.
  putBack(scratch);
}

void KeptFiles::putBack(const fs::path& scratch) const {
  std::error_code error;
  for (const std::string& relative : kept_) {
    const fs::path target = scratch / relative;
    if (absent_.contains(relative)) {
      fs::remove(target, error);
      continue;
    }
    fs::create_directories(target.parent_path(), error);
    copyFile(folder_ / relative, target, true);
  }
}
