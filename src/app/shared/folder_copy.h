// A temporary copy of a drawing folder, for a replay that must not change
// the folder itself. Removed with the object.
#pragma once
#include <filesystem>

class FolderCopy {
 public:
  // Copies everything in source but the key journals (PENTRA2.JNL) into a
  // new folder under the system's temporary folder. Throws
  // std::filesystem::filesystem_error when it cannot.
  explicit FolderCopy(const std::filesystem::path& source);
  ~FolderCopy();
  FolderCopy(const FolderCopy&) = delete;
  FolderCopy& operator=(const FolderCopy&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
