#include "device/host_file.h"

#include <fcntl.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "device/descriptor.h"

int errorCodeOf(int err, HostStep step) {
  switch (err) {
    case ENOENT:
      return step == HostStep::OpenToRead ? error::FileNotFound : error::PathNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return error::PathNotFound;
    case EACCES:
    case EPERM:
      // The folder was searched already, so refusing an existing file for
      // writing means the file itself is read-only.
      return step == HostStep::OpenExisting ? error::PathFileAccessError
                                             : error::PermissionDenied;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return error::PermissionDenied;
    case EISDIR:
      return error::PathFileAccessError;
    case ENOSPC:
    case EDQUOT:
      // No room for a new entry is a different fault from no room for data.
      return step == HostStep::Create ? error::TooManyFiles : error::DiskFull;
    case EFBIG:
      return error::DiskFull;
    case EMFILE:
    case ENFILE:
      return error::TooManyFiles;
    default:
      return error::DeviceIoError;
  }
}

namespace {

constexpr int kCommonFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The most bytes of an old file kept in memory to write it in place (the
// old bytes and, when a new file ran out of room, what it held): 64 MiB, some
// 160 times a picture of the whole canvas.
constexpr std::size_t kKeptLimit = std::size_t{64} << 20;

void requireRegular(int fd, ErrorSite site) {
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    stopWithError(error::PathFileAccessError, site);
  }
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ".NAME.PID.N", the form of every temporary name made here.
bool temporaryForm(std::string_view name) {
  const std::size_t last = name.rfind('.');
  if (name.size() < 2 || name[0] != '.' || last == std::string_view::npos || last == 0) return false;
  const std::size_t pid = name.rfind('.', last - 1);
  return pid != std::string_view::npos && pid > 1 && allDigits(name.substr(pid + 1, last - pid - 1)) &&
         allDigits(name.substr(last + 1));
}

// name in folder is still the file of fd (a clean-up did not take it).
bool stillNamed(int folder, const std::string& name, int fd) {
  struct stat named {}, opened {};
  return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
         sameFile(named, opened) && opened.st_nlink > 0;
}

// The temporary files of writes that will never finish (their program was
// killed): names of the exact form, regular files of this user, unlocked.
// The writer holds the lock while the file is written and until it has its
// name, so a temporary file whose lock can be taken is abandoned; file
// systems without locks refuse both, and nothing is removed there.
void removeAbandoned(int folder) {
  const int handle = dup(folder);
  DIR* dir = handle < 0 ? nullptr : fdopendir(handle);
  if (!dir) {
    if (handle >= 0) close(handle);
    return;
  }
  rewinddir(dir);
  while (dirent* entry = readdir(dir)) {
    if (!temporaryForm(entry->d_name)) continue;
    const int fd = openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | kCommonFlags);
    if (fd < 0) continue;
    struct stat opened {};
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(folder, entry->d_name, fd)) {
      unlinkat(folder, entry->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
}

std::string temporaryStem(const std::string& name) {
  return "." + name + "." + std::to_string(getpid()) + ".";
}

// A new file in folder under a hidden name (the folder listing does not
// show names starting with "."), locked; the errno of the failure.
int createNamed(int folder, const std::string& name, OpenedFile& file) {
  const std::string stem = temporaryStem(name);
  for (unsigned attempt = 0;; ++attempt) {
    std::string temporary = stem + std::to_string(attempt);
    const int fd = openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | kCommonFlags, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    lockExclusive(fd);
    if (stillNamed(folder, temporary, fd)) {
      file.fd = fd;
      file.temporary = std::move(temporary);
      return 0;
    }
    close(fd);
  }
}

// An unnamed new file in folder, where the file system makes them and the
// descriptor's path can give it a name later; the errno of the failure.
int createUnnamed(int folder, OpenedFile& file) {
#ifdef O_TMPFILE
  if (access("/proc/self/fd", X_OK) != 0) return EOPNOTSUPP;
  const int fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  lockExclusive(fd);
  file.fd = fd;
  file.unnamed = true;
  return 0;
#else
  return EOPNOTSUPP;
#endif
}

int createNew(int folder, const std::string& name, OpenedFile& file) {
  removeAbandoned(folder);
  const int err = createUnnamed(folder, file);
  // No room for a new file is no room for a named one either.
  if (err == 0 || err == ENOSPC || err == EDQUOT || err == EACCES || err == EPERM || err == EROFS) return err;
  return createNamed(folder, name, file);
}

// Writes all of bytes at the descriptor's offset; the errno of the failure.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Appends the whole file of fd to bytes while they stay within the limit.
bool readWhole(int fd, std::string& bytes) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || bytes.size() + static_cast<std::size_t>(info.st_size) > kKeptLimit) {
    return false;
  }
  const std::size_t start = bytes.size();
  bytes.resize(start + static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (start + done < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + start + done, bytes.size() - start - done,
                            static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Cuts the target and writes its kept old bytes back.
void restoreKept(OpenedFile& file) {
  if (ftruncate(file.fd, 0) == 0 && lseek(file.fd, 0, SEEK_SET) == 0 && writeAll(file.fd, file.kept) == 0) {
    fsync(file.fd);
  }
}

// The report when no new file can be made and the old one cannot be written
// in place either: what the folder's refusal means.
int refusalCode(int err) {
  return errorCodeOf(err, err == ENOSPC ? HostStep::OpenExisting : HostStep::Create);
}

// The existing target opened to be written in place, its bytes kept and the
// file cut: where the folder takes no new file (refusal, the errno of that).
OpenedFile openInPlace(int folder, const std::string& name, int refusal, ErrorSite site) {
  const int fd = openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | kCommonFlags);
  if (fd < 0) {
    const int err = errno;
    close(folder);
    stopWithError(err == ELOOP ? refusalCode(refusal) : errorCodeOf(err, HostStep::OpenExisting), site);
  }
  OpenedFile file{.fd = fd, .folder = folder, .name = name};
  file.inPlace = true;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    discardFile(file);
    stopWithError(error::PathFileAccessError, site);
  }
  if (!readWhole(fd, file.kept)) {
    file.inPlace = false;
    discardFile(file);
    stopWithError(refusalCode(refusal), site);
  }
  if (ftruncate(fd, 0) != 0) {
    const int err = errno;
    discardFile(file);
    stopWithError(errorCodeOf(err, HostStep::Transfer), site);
  }
  return file;
}

// The existing file name in folder may be written: a file whose write bits
// are all clear is read-only whoever asks; another is asked by opening it
// without cutting it. A link is not asked: it is replaced, never written
// through.
void requireWritable(int folder, const std::string& name, ErrorSite site) {
  struct stat info {};
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)) return;
  if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    close(folder);
    stopWithError(error::PathFileAccessError, site);
  }
  const int fd = openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | kCommonFlags);
  if (fd < 0) {
    const int err = errno;
    close(folder);
    stopWithError(errorCodeOf(err, HostStep::OpenExisting), site);
  }
  close(fd);
}

// Gives the unnamed file a hidden temporary name in its folder.
int linkUnnamed(OpenedFile& file) {
  const std::string stem = temporaryStem(file.name);
  for (unsigned attempt = 0;; ++attempt) {
    std::string temporary = stem + std::to_string(attempt);
    int err = 0;
    if (linkat(file.fd, "", file.folder, temporary.c_str(), AT_EMPTY_PATH) != 0) {
      err = errno;
      if (err != EEXIST) {
        err = linkat(AT_FDCWD, descriptorPath(file.fd).c_str(), file.folder, temporary.c_str(),
                     AT_SYMLINK_FOLLOW) == 0
                  ? 0
                  : errno;
      }
    }
    if (err == EEXIST) continue;
    if (err != 0) return err;
    file.temporary = std::move(temporary);
    file.unnamed = false;
    return 0;
  }
}

// The complete new file takes the target's name.
int replaceTarget(OpenedFile& file) {
  if (file.unnamed) {
    if (int err = linkUnnamed(file)) return err;
  }
  if (renameat(file.folder, file.temporary.c_str(), file.folder, file.name.c_str()) != 0) return errno;
  file.temporary.clear();
  return 0;
}

void closeAll(OpenedFile& file) {
  if (file.fd >= 0) close(file.fd);
  if (file.folder >= 0) close(file.folder);
  file = OpenedFile{};
}

}  // namespace

OpenedFile openFileInFolder(int folder, const std::string& name, bool existed, ErrorSite site) {
  if (existed) requireWritable(folder, name, site);
  OpenedFile file{.folder = folder, .name = name};
  const int err = createNew(folder, name, file);
  if (err == 0) return file;
  const bool noRoom = err == ENOSPC || err == EDQUOT;
  if (existed && (noRoom || err == EACCES || err == EPERM)) return openInPlace(folder, name, err, site);
  close(folder);
  stopWithError(errorCodeOf(err, existed ? HostStep::OpenExisting : HostStep::Create), site);
}

OpenedFile openRegularFile(const std::filesystem::path& file, FileAccess access, bool existed,
                           ErrorSite site) {
  if (access == FileAccess::Read) {
    int fd = ::open(file.c_str(), O_RDONLY | kCommonFlags);
    if (fd < 0) stopWithError(errorCodeOf(errno, HostStep::OpenToRead), site);
    requireRegular(fd, site);
    return OpenedFile{.fd = fd};
  }
  const std::filesystem::path folderPath = file.has_parent_path() ? file.parent_path() : ".";
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) stopWithError(errorCodeOf(errno, HostStep::Folder), site);
  return openFileInFolder(folder, file.filename().string(), existed, site);
}

int continueInPlace(OpenedFile& file, int err) {
  if (file.inPlace || file.folder < 0 || (err != ENOSPC && err != EDQUOT)) return err;
  const int target = openat(file.folder, file.name.c_str(), O_RDWR | O_NOFOLLOW | kCommonFlags);
  if (target < 0) return err;
  struct stat info {};
  std::string old, written;
  if (fstat(target, &info) != 0 || !S_ISREG(info.st_mode) || !readWhole(target, old) ||
      !readWhole(file.fd, written) || old.size() + written.size() > kKeptLimit) {
    close(target);
    return err;
  }
  // The new file goes first: its room is then free for the target.
  if (!file.temporary.empty()) unlinkat(file.folder, file.temporary.c_str(), 0);
  close(file.fd);
  file.fd = target;
  file.temporary.clear();
  file.unnamed = false;
  file.inPlace = true;
  file.kept = std::move(old);
  // On failure the caller discards the file, which puts the old bytes back.
  if (ftruncate(target, 0) != 0) return errno;
  return writeAll(target, written);
}

void commitFile(OpenedFile& file, ErrorSite site) {
  if (file.folder < 0) {
    const int fd = file.fd;
    file = OpenedFile{};
    if (close(fd) != 0 && errno != EINTR) stopWithError(errorCodeOf(errno, HostStep::Transfer), site);
    return;
  }
  int err = 0;
  if (fsync(file.fd) != 0 && errno != EINVAL) err = errno;
  if (err == 0 && !file.inPlace) err = replaceTarget(file);
  if (err != 0) {
    discardFile(file);
    stopWithError(errorCodeOf(err, HostStep::Transfer), site);
  }
  // Closed only now: the lock is held until the file has its name.
  closeAll(file);
}

void discardFile(OpenedFile& file) {
  if (file.inPlace) restoreKept(file);
  if (!file.temporary.empty()) unlinkat(file.folder, file.temporary.c_str(), 0);
  closeAll(file);
}
