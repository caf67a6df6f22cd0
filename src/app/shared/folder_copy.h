// A temporary copy of a drawing folder, for a replay that must not change
// the folder itself. Removed with the object.
#pragma once
#include <filesystem>
#include <iosfwd>
#include <string_view>
#include <vector>

class FolderCopy {
 public:
  // Copies everything in source but the key journals (PENTRA2.JNL) into a
  // new folder under the system's temporary folder: files, folders and
  // links (as links). What is neither (a FIFO, a socket, a device) is left
  // out, and so is the copy itself when the temporary folder lies inside
  // source. Throws std::filesystem::filesystem_error when it cannot.
  explicit FolderCopy(const std::filesystem::path& source);
  ~FolderCopy();
  FolderCopy(const FolderCopy&) = delete;
  FolderCopy& operator=(const FolderCopy&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // What was left out as neither a file, a folder nor a link.
  const std::vector<std::filesystem::path>& skipped() const { return skipped_; }
  // One line per skipped entry on out, each beginning "program: ".
  void tellSkipped(std::ostream& out, std::string_view program) const;

 private:
  std::filesystem::path path_;
  std::vector<std::filesystem::path> skipped_;
};
