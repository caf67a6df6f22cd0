#include "device/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

int openRegularFile(const std::filesystem::path& file, FileAccess access, bool existed,
                    const Where& where) {
  constexpr int kCommonFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  bool reading = access == FileAccess::Read;
  int fd = reading ? ::open(file.c_str(), O_RDONLY | kCommonFlags)
                   : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kCommonFlags, 0666);
  if (fd < 0) {
    int err = errno;
    HostStep step = reading   ? HostStep::OpenToRead
                    : existed ? HostStep::OpenExisting
                              : HostStep::Create;
    stopWithError(errorCodeOf(err, step), where);
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    stopWithError(error::PathFileAccessError, where);
  }
  return fd;
}
