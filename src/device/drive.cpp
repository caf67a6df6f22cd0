#include "device/drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>

#include "device/descriptor.h"
#include "device/dos_path.h"
#include "device/short_names.h"
#include "device/upper_case.h"

namespace {

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, CloseDir>;

// missingCode is what a folder that is not there means to the caller.
DirHandle openFolder(const std::filesystem::path& folder, int missingCode, ErrorSite site) {
  DirHandle dir(opendir(folder.c_str()));
  if (!dir) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) stopWithError(missingCode, site);
    stopWithError(errorCodeOf(err, HostStep::Folder), site);
  }
  return dir;
}

// Only the host name is folded, so dosName must be upper-case already, as dosPath leaves it:
// "tester.pic" matches "TESTER.PIC".
bool sameWithoutCase(std::string_view hostName, std::string_view dosName) {
  if (hostName.size() != dosName.size()) return false;
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    if (upperCase(hostName[i]) != dosName[i]) return false;
  }
  return true;
}

// Regular files and folders only; a link counts as what it points to.
bool listedType(const std::filesystem::path& folder, const dirent& entry, bool& isFolder) {
  if (entry.d_type == DT_REG || entry.d_type == DT_DIR) {
    isFolder = entry.d_type == DT_DIR;
    return true;
  }
  // Some file systems report no type, and a link's type says nothing of its target; both need the
  // stat below, which follows links. A link to nothing fails there and is left out.
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  if (stat((folder / entry.d_name).c_str(), &info) != 0) return false;
  isFolder = S_ISDIR(info.st_mode);
  return isFolder || S_ISREG(info.st_mode);
}

// The entries the listing shows, in the order the file system returns them:
// ordinary files and folders, without "." and ".." and hidden names (host
// names starting with ".").
std::vector<FolderEntry> listedEntries(const std::filesystem::path& folder, int missingCode,
                                       ErrorSite site) {
  DirHandle dir = openFolder(folder, missingCode, site);
  std::vector<FolderEntry> entries;
  errno = 0;
  while (dirent* entry = readdir(dir.get())) {
    bool isFolder = false;
    if (entry->d_name[0] != '.' && listedType(folder, *entry, isFolder)) {
      entries.push_back({entry->d_name, isFolder});
    }
    errno = 0;
  }
  if (errno != 0) stopWithError(error::DeviceIoError, site);
  return entries;
}

std::map<std::string, std::string> aliasesOf(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return shortAliases(names);
}

// The host name in folder that stands for the upper-case DOS name: the name
// itself if present, else the first match in byte order (so the choice does
// not depend on the order of the folder), else the name whose short alias
// it is. The upper-case name is first in byte order too, so the name found
// without case is the one of its case twins that the listing shows as it is
// (shortAliases). "" when nothing matches.
std::string findEntry(const std::filesystem::path& folder, std::string_view dosName,
                      int missingCode, ErrorSite site) {
  DirHandle dir = openFolder(folder, missingCode, site);
  std::string found;
  errno = 0;
  while (dirent* entry = readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == dosName) return std::string(name);
    if (sameWithoutCase(name, dosName) && (found.empty() || name < found)) found = name;
    errno = 0;
  }
  if (errno != 0) stopWithError(error::DeviceIoError, site);
  if (!found.empty() || dosName.find('~') == std::string_view::npos) return found;
  for (const auto& [hostName, alias] : aliasesOf(listedEntries(folder, missingCode, site))) {
    if (alias == dosName) return hostName;
  }
  return "";
}

// Whether entry, found in the host folder `in`, is a folder the program may
// reach: found at all, and not the host's journal folder of the root.
bool programFolder(const std::filesystem::path& root, const std::filesystem::path& in, const std::string& entry) {
  return !entry.empty() && !(in == root && isJournalFolderName(entry));
}

std::filesystem::path hostFolder(const std::filesystem::path& root,
                                 const std::vector<std::string>& folders, int missingCode,
                                 ErrorSite site) {
  std::filesystem::path folder = root;
  for (const auto& part : folders) {
    std::string entry = findEntry(folder, part, missingCode, site);
    if (!programFolder(root, folder, entry)) stopWithError(missingCode, site);
    folder /= entry;
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
      int err = errno;
      if (err == ENOENT) stopWithError(missingCode, site);
      stopWithError(errorCodeOf(err, HostStep::Folder), site);
    }
    if (!S_ISDIR(info.st_mode)) stopWithError(missingCode, site);
  }
  return folder;
}

// The folder's listing read through the handle's own path, so that it is the
// folder of the handle whatever the path to it became since.
std::filesystem::path listingOf(const Descriptor& folder, const std::filesystem::path& hostPath) {
  const std::filesystem::path own = descriptorPath(folder.fd);
  return access(own.c_str(), X_OK) == 0 ? own : hostPath;
}

// The folder of a file to write, opened part by part from the root, each
// part relative to the folder before it and never through a link: a folder
// swapped for a link on the way cannot lead elsewhere, and a link in the
// path is a path that is not found. hostPath becomes the folder's path.
int writableFolder(const std::filesystem::path& root, const std::vector<std::string>& folders,
                   std::filesystem::path& hostPath, ErrorSite site) {
  Descriptor folder{::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd < 0) stopWithError(errorCodeOf(errno, HostStep::Folder), site);
  hostPath = root;
  for (const auto& part : folders) {
    std::string entry = findEntry(listingOf(folder, hostPath), part, error::PathNotFound, site);
    if (!programFolder(root, hostPath, entry)) stopWithError(error::PathNotFound, site);
    Descriptor next{openat(folder.fd, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (next.fd < 0) {
      const int err = errno;
      if (err == ENOENT || err == ENOTDIR || err == ELOOP) stopWithError(error::PathNotFound, site);
      stopWithError(errorCodeOf(err, HostStep::Folder), site);
    }
    std::swap(folder.fd, next.fd);
    hostPath /= entry;
  }
  return folder.release();
}

// Opens the file of a DOS path for writing, in the folder of its handle;
// beforeWrite is told the file's path relative to the root first.
OpenedFile openForWriting(const std::filesystem::path& root, const DosPath& path,
                          const std::function<void(const std::filesystem::path&)>& beforeWrite, ErrorSite site) {
  std::filesystem::path hostPath;
  Descriptor folder{writableFolder(root, path.folders, hostPath, site)};
  std::string entry = findEntry(listingOf(folder, hostPath), path.name, error::PathNotFound, site);
  if (!entry.empty()) {
    struct stat info {};
    if (fstatat(folder.fd, entry.c_str(), &info, 0) != 0) {
      stopWithError(errorCodeOf(errno, HostStep::Folder), site);
    }
    if (!S_ISREG(info.st_mode)) stopWithError(error::PathFileAccessError, site);
  }
  const std::string name = entry.empty() ? path.name : entry;
  if (beforeWrite) beforeWrite((hostPath / name).lexically_relative(root));
  return openFileInFolder(folder.release(), name, !entry.empty(), site);
}

}  // namespace

bool isJournalFolderName(std::string_view name) { return upperCase(name) == kJournalFolder; }

Drive::Drive(std::filesystem::path root,
             std::function<std::uint64_t(const std::filesystem::path&)> hostBytes,
             std::function<void(const std::filesystem::path&)> beforeWrite)
    : root_(std::move(root)), hostBytes_(std::move(hostBytes)), beforeWrite_(std::move(beforeWrite)) {}

OpenedFile Drive::openFile(std::string_view name, FileAccess access, ErrorSite site) const {
  DosPath path = dosPath(name, site);
  if (path.name.empty()) stopWithError(error::BadFileName, site);
  if (path.drive != 'C') stopWithError(error::DeviceUnavailable, site);
  if (access == FileAccess::Write) return openForWriting(root_, path, beforeWrite_, site);

  std::filesystem::path folder = hostFolder(root_, path.folders, error::PathNotFound, site);
  std::string entry = findEntry(folder, path.name, error::PathNotFound, site);
  if (entry.empty()) stopWithError(error::FileNotFound, site);
  std::filesystem::path file = folder / entry;
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) stopWithError(errorCodeOf(errno, HostStep::OpenToRead), site);
  if (!S_ISREG(info.st_mode)) stopWithError(error::PathFileAccessError, site);
  return openRegularFile(file, access, true, site);
}

FolderContents Drive::listFolder(std::string_view name, ErrorSite site) const {
  DosPath path = dosPath(name, site);
  if (path.drive != 'C') stopWithError(error::DeviceUnavailable, site);
  std::vector<std::string> folders = path.folders;
  if (!path.name.empty()) folders.push_back(path.name);
  std::filesystem::path folder = hostFolder(root_, folders, error::FileNotFound, site);

  FolderContents contents;
  contents.entries = listedEntries(folder, error::FileNotFound, site);
  const auto aliases = aliasesOf(contents.entries);
  for (auto& entry : contents.entries) {
    if (auto alias = aliases.find(entry.name); alias != aliases.end()) entry.name = alias->second;
  }

  struct statvfs space {};
  if (statvfs(folder.c_str(), &space) != 0) {
    stopWithError(errorCodeOf(errno, HostStep::Folder), site);
  }
  contents.freeBytes = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
  if (hostBytes_) contents.freeBytes += hostBytes_(folder);
  return contents;
}

FileOpener Drive::opener() const {
  return [drive = *this](std::string_view name, FileAccess access, ErrorSite site) {
    return drive.openFile(name, access, site);
  };
}
