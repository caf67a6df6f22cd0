#include "device/host_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

void requireRegular(int fd, ErrorSite site) {
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    stopWithError(error::PathFileAccessError, site);
  }
}

// The temporary files a killed program left beside target
// (".NAME.PID.N" of a process that no longer runs).
void removeAbandoned(const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  std::error_code error;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (pid <= 0 || *end != '.') continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) unlink(entry.path().c_str());
  }
}

// A new file beside target, under a hidden name (the folder listing does not
// show names starting with "."), with the modes any new data file gets; the
// errno of the failure when the folder refuses it.
int createBeside(const std::filesystem::path& target, OpenedFile& file) {
  removeAbandoned(target);
  const std::string stem = "." + target.filename().string() + "." + std::to_string(getpid()) + ".";
  for (unsigned attempt = 0;; ++attempt) {
    std::filesystem::path temporary = target.parent_path() / (stem + std::to_string(attempt));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | kCommonFlags, 0666);
    if (fd >= 0) {
      file = OpenedFile{fd, temporary, target};
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
}

// Writing in place, cut to nothing: only where the folder takes no new file
// but the existing one may be written.
OpenedFile openInPlace(const std::filesystem::path& file, ErrorSite site) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kCommonFlags, 0666);
  if (fd < 0) stopWithError(errorCodeOf(errno, HostStep::OpenExisting), site);
  requireRegular(fd, site);
  return OpenedFile{fd, {}, file};
}

}  // namespace

OpenedFile openRegularFile(const std::filesystem::path& file, FileAccess access, bool existed,
                           ErrorSite site) {
  if (access == FileAccess::Read) {
    int fd = ::open(file.c_str(), O_RDONLY | kCommonFlags);
    if (fd < 0) stopWithError(errorCodeOf(errno, HostStep::OpenToRead), site);
    requireRegular(fd, site);
    return OpenedFile{fd, {}, file};
  }
  struct stat link {};
  if (existed && lstat(file.c_str(), &link) == 0 && !S_ISLNK(link.st_mode)) {
    // A file that may not be written is refused, though it is not written
    // in place: asking is opening it without cutting it.
    int fd = ::open(file.c_str(), O_WRONLY | kCommonFlags);
    if (fd < 0) stopWithError(errorCodeOf(errno, HostStep::OpenExisting), site);
    requireRegular(fd, site);
    close(fd);
  }
  OpenedFile opened;
  const int err = createBeside(file, opened);
  if (err == 0) return opened;
  if (existed && (err == EACCES || err == EPERM)) return openInPlace(file, site);
  stopWithError(errorCodeOf(err, existed ? HostStep::OpenExisting : HostStep::Create), site);
}

void commitFile(OpenedFile& file, ErrorSite site) {
  const int fd = file.fd;
  file.fd = -1;
  if (file.temporary.empty()) {
    if (close(fd) != 0 && errno != EINTR) stopWithError(errorCodeOf(errno, HostStep::Transfer), site);
    return;
  }
  int err = 0;
  if (fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (close(fd) != 0 && errno != EINTR && err == 0) err = errno;
  if (err == 0 && rename(file.temporary.c_str(), file.target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(file.temporary.c_str());
    file.temporary.clear();
    stopWithError(errorCodeOf(err, HostStep::Transfer), site);
  }
  file.temporary.clear();
}

void discardFile(OpenedFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
}
