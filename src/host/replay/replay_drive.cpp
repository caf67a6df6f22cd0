/*
 * Gives a replay its own copy of the start folder, reached through a link. The constructor clears
 * away leftover copies, makes and locks a new one, fills it from the kept files and points the
 * link at it. goLive turns the same link to the real folder, so the path in use stays the same
 * while the files behind it change. The destructor removes the link and any copy still there.
 */
#include "host/replay/replay_drive.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "device/descriptor.h"
#include "device/drive.h"
#include "host/keys/text_file.h"

namespace fs = std::filesystem;

namespace {

// Takes the reason from errno, so it has to be called right after the call that failed.
[[noreturn]] void refused(const std::string& what, const fs::path& path) {
  throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// A new link at link that leads to target, put in place at once.
void pointLink(const fs::path& link, const fs::path& target) {
  const fs::path next = link.string() + ".next";
  // Clears a link left by an interrupted call, which would make symlink fail.
  unlink(next.c_str());
  if (symlink(target.c_str(), next.c_str()) != 0) refused("cannot make a link", next);
  // rename replaces an existing link in one step, so there is no moment without a link at that
  // path.
  if (rename(next.c_str(), link.c_str()) != 0) refused("cannot put a link in place", link);
}

constexpr std::string_view kScratchStem = "replay-";

// The scratch folders (and their links) of replays whose program is gone: a
// running replay holds its folder's lock.
void removeStaleScratch(const fs::path& journals) {
  std::error_code error;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(journals, error)) {
    const std::string name = entry.path().filename().string();
    // A name with a dot is a link such as "replay-XXXXXX.drive", which would pass as a directory
    // because is_directory follows links.
    if (!name.starts_with(kScratchStem) || name.find('.') != std::string::npos || !entry.is_directory(error)) continue;
    const Descriptor folder(open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // LOCK_NB makes this fail at once, rather than wait, when a running replay holds the lock.
    if (folder.fd >= 0 && flock(folder.fd, LOCK_EX | LOCK_NB) == 0) stale.push_back(entry.path());
  }
  // Removed only after the listing is finished, so that the directory does not change under the
  // iterator.
  for (const fs::path& folder : stale) {
    fs::remove(folder.string() + ".drive", error);
    fs::remove_all(folder, error);
  }
}

}  // namespace

namespace {

// Entry by entry, links copied as links; a folder that is the copy itself
// (a temporary folder inside source) is not entered.
void copyEntries(const fs::path& from, const fs::path& to, const fs::path& copy, bool top,
                 std::vector<fs::path>& skipped) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path& path = entry.path();
    // Only at the top: a folder with such a name further down is copied like any other.
    if (top && isJournalFolderName(path.filename().string())) continue;
    const fs::path target = to / path.filename();
    // The status of the entry itself, so that a link is not taken for the file or folder it leads
    // to.
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      fs::copy_symlink(path, target);
    } else if (fs::is_regular_file(status)) {
      copyFile(path, target, false);
    } else if (fs::is_directory(status)) {
      if (fs::equivalent(path, copy)) continue;
      // The second path gives the new folder the attributes of the one it copies.
      fs::create_directory(target, path);
      copyEntries(path, target, copy, false, skipped);
    } else {
      skipped.push_back(path);
    }
  }
}

}  // namespace

std::vector<fs::path> copyDrawingFolder(const fs::path& source, const fs::path& target) {
  std::vector<fs::path> skipped;
  // target is passed twice because the first moves down with each subfolder, while the second
  // stays the root of the copy.
  copyEntries(source, target, target, true, skipped);
  return skipped;
}

// The start folder is made absolute because a relative link target would be looked up from the
// folder the link is in.
ReplayDrive::ReplayDrive(const fs::path& startFolder, const KeptFiles& kept)
    : startFolder_(fs::absolute(startFolder)) {
  const fs::path journals = startFolder_ / kJournalFolder;
  fs::create_directories(journals);
  removeStaleScratch(journals);
  // mkdtemp writes the name it chose over the X characters in this string.
  std::string pattern = (journals / (std::string(kScratchStem) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) refused("cannot make a scratch folder", pattern);
  scratch_ = pattern;
  lock_ = Descriptor(open(scratch_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Held while this object uses the folder, so that removeStaleScratch in another program leaves
  // it alone.
  if (lock_.fd >= 0) lockExclusive(lock_.fd);
  link_ = scratch_.string() + ".drive";
  try {
    kept.fillScratch(startFolder_, scratch_);
    pointLink(link_, scratch_);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
    throw;
  }
}

ReplayDrive::~ReplayDrive() {
  std::error_code ignored;
  fs::remove(link_, ignored);
  if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
}

void ReplayDrive::goLive() {
  pointLink(link_, startFolder_);
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
  scratch_.clear();
}
