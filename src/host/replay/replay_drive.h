// Drive C: of a run that replays keys: at first a scratch folder, the start
// folder as the first run of the chain found it (KeptFiles), which takes the
// replay's writes; from the end of the replay on, the start folder itself.
// The program is given root(), a link in the journal folder that leads to
// the scratch folder, then (goLive) to the start folder; the program never
// learns of the change. Both are removed with the object.
#pragma once
#include <filesystem>
#include <vector>

#include "device/descriptor.h"
#include "host/replay/kept_files.h"

// Copies everything in source but the key journals (PENTRA2.JNL) into the
// folder target: files, folders and links (as links). What is neither (a
// FIFO, a socket, a device) is left out and returned, and so is target
// itself when it lies inside source. Throws std::filesystem::filesystem_error
// when it cannot.
std::vector<std::filesystem::path> copyDrawingFolder(const std::filesystem::path& source,
                                                     const std::filesystem::path& target);

class ReplayDrive {
 public:
  // Throws std::filesystem::filesystem_error when the scratch folder cannot
  // be made.
  ReplayDrive(const std::filesystem::path& startFolder, const KeptFiles& kept);
  ~ReplayDrive();
  ReplayDrive(const ReplayDrive&) = delete;
  ReplayDrive& operator=(const ReplayDrive&) = delete;

  const std::filesystem::path& root() const { return link_; }
  // The scratch folder, until goLive.
  const std::filesystem::path& scratch() const { return scratch_; }
  // The link leads to the start folder from now on; the scratch is removed.
  void goLive();

 private:
  std::filesystem::path startFolder_;
  std::filesystem::path scratch_;
  std::filesystem::path link_;
  Descriptor lock_;  // holds the scratch folder's lock
};
