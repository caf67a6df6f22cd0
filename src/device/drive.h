// The emulated drive C:: a host folder whose files and folders are reached
// by DOS names, matched without regard to case.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/data_file.h"
#include "device/host_file.h"
#include "device/stop.h"

// One entry of a folder as the listing shows it: an ordinary file or folder
// under its host name, or its short alias when the host name does not fit
// the 8 + 3 form.
struct FolderEntry {
  std::string name;
  bool isFolder = false;
};

// The folder of the key journals in the root, which the hosts keep there.
// The program never reaches it: a path through it is not found, in any case
// of letters.
inline constexpr const char* kJournalFolder = "PENTRA2.JNL";
bool isJournalFolderName(std::string_view name);

struct FolderContents {
  std::vector<FolderEntry> entries;  // in the order the file system returns them
  std::uint64_t freeBytes = 0;       // free space of the file system that holds the folder
};

class Drive {
 public:
  // root is the host folder that stands for C:\ (the folder the program was
  // started in).
  // hostBytes: the bytes of the host's own files on the file system of a
  // folder, counted as free space (Host::ownFilesBytes).
  // beforeWrite: told before a file is opened for writing (Host::beforeWrite).
  explicit Drive(std::filesystem::path root,
                 std::function<std::uint64_t(const std::filesystem::path&)> hostBytes = {},
                 std::function<void(const std::filesystem::path&)> beforeWrite = {});

  // Opens the file a DOS name stands for. A new file gets the upper-case
  // name; an existing one keeps its host name. A file is never written
  // outside the root folder, nor through a link: a folder of the path that
  // is a link is a path that is not found when writing (reading follows
  // links).
  OpenedFile openFile(std::string_view name, FileAccess access, ErrorSite site) const;

  // The folder's ordinary files and folders, without "." and ".." and
  // without hidden entries (host names starting with "."). A folder that
  // does not exist stops with "File not found". A name that does not fit
  // 8 + 3 is given as its short alias, which openFile takes too.
  FolderContents listFolder(std::string_view name, ErrorSite site) const;

  // Data files of this drive open their names through openFile.
  FileOpener opener() const;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::function<std::uint64_t(const std::filesystem::path&)> hostBytes_;
  std::function<void(const std::filesystem::path&)> beforeWrite_;
};
