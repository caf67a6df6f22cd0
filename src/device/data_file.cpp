#include "device/data_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "device/dos_path.h"
#include "device/number_text.h"

namespace {

constexpr int kEndOfData = 0x1A;

// What the program was doing when the host refused, which decides the code
// of some errors.
enum class HostStep { Folder, OpenToRead, OpenExisting, Create, Transfer };

int codeForErrno(int err, HostStep step) {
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

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, CloseDir>;

// missingCode is what a folder that is not there means to the caller.
DirHandle openFolder(const std::filesystem::path& folder, int missingCode, const Where& where) {
  DirHandle dir(opendir(folder.c_str()));
  if (!dir) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) stopWithError(missingCode, where);
    stopWithError(codeForErrno(err, HostStep::Folder), where);
  }
  return dir;
}

bool sameWithoutCase(std::string_view hostName, std::string_view dosName) {
  if (hostName.size() != dosName.size()) return false;
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    char c = hostName[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != dosName[i]) return false;
  }
  return true;
}

// The host name in folder that stands for the upper-case DOS name: the name
// itself if present, else the first match in byte order (so the choice does
// not depend on the order of the folder). "" when nothing matches.
std::string findEntry(const std::filesystem::path& folder, std::string_view dosName,
                      int missingCode, const Where& where) {
  DirHandle dir = openFolder(folder, missingCode, where);
  std::string found;
  errno = 0;
  while (dirent* entry = readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == dosName) return std::string(name);
    if (sameWithoutCase(name, dosName) && (found.empty() || name < found)) found = name;
    errno = 0;
  }
  if (errno != 0) stopWithError(error::DeviceIoError, where);
  return found;
}

std::filesystem::path hostFolder(const std::filesystem::path& root,
                                 const std::vector<std::string>& folders, int missingCode,
                                 const Where& where) {
  std::filesystem::path folder = root;
  for (const auto& part : folders) {
    std::string entry = findEntry(folder, part, missingCode, where);
    if (entry.empty()) stopWithError(missingCode, where);
    folder /= entry;
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
      int err = errno;
      if (err == ENOENT) stopWithError(missingCode, where);
      stopWithError(codeForErrno(err, HostStep::Folder), where);
    }
    if (!S_ISDIR(info.st_mode)) stopWithError(missingCode, where);
  }
  return folder;
}

// Regular files and folders only; a link counts as what it points to.
bool listedType(const std::filesystem::path& folder, const dirent& entry, bool& isFolder) {
  if (entry.d_type == DT_REG || entry.d_type == DT_DIR) {
    isFolder = entry.d_type == DT_DIR;
    return true;
  }
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  if (stat((folder / entry.d_name).c_str(), &info) != 0) return false;
  isFolder = S_ISDIR(info.st_mode);
  return isFolder || S_ISREG(info.st_mode);
}

}  // namespace

DataFile::DataFile(std::filesystem::path driveRoot) : driveRoot_(std::move(driveRoot)) {}

DataFile::~DataFile() {
  if (mode_ == Mode::Closed) return;
  if (mode_ == Mode::Writing) {
    std::size_t done = 0;
    while (done < position_) {
      ssize_t n = write(fd_, buffer_.data() + done, position_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  close(fd_);
}

const std::filesystem::path& DataFile::driveRoot() const { return driveRoot_; }

void DataFile::reset() {
  fd_ = -1;
  mode_ = Mode::Closed;
  position_ = 0;
  filled_ = 0;
  hostEnd_ = false;
}

// A failed transfer leaves no file open: what was buffered is dropped rather
// than written again by a later closeFile.
void DataFile::failAndClose(int code, const Where& where) {
  close(fd_);
  reset();
  stopWithError(code, where);
}

void DataFile::openFile(std::string_view name, Mode mode, const Where& where) {
  if (mode_ != Mode::Closed) stopWithError(error::FileAlreadyOpen, where);
  DosPath path = dosPath(name, where);
  if (path.name.empty()) stopWithError(error::BadFileName, where);
  if (path.drive != 'C') stopWithError(error::DeviceUnavailable, where);

  std::filesystem::path folder = hostFolder(driveRoot_, path.folders, error::PathNotFound, where);
  std::string entry = findEntry(folder, path.name, error::PathNotFound, where);
  bool reading = mode == Mode::Reading;
  if (reading && entry.empty()) stopWithError(error::FileNotFound, where);

  // New files get the upper-case name; an existing one keeps its host name.
  std::filesystem::path file = folder / (entry.empty() ? path.name : entry);
  if (!entry.empty()) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
      int err = errno;
      stopWithError(codeForErrno(err, reading ? HostStep::OpenToRead : HostStep::Folder), where);
    }
    if (!S_ISREG(info.st_mode)) stopWithError(error::PathFileAccessError, where);
  }

  constexpr int kCommonFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = reading ? ::open(file.c_str(), O_RDONLY | kCommonFlags)
                   : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kCommonFlags, 0666);
  if (fd < 0) {
    int err = errno;
    HostStep step = reading          ? HostStep::OpenToRead
                    : entry.empty()  ? HostStep::Create
                                     : HostStep::OpenExisting;
    stopWithError(codeForErrno(err, step), where);
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    stopWithError(error::PathFileAccessError, where);
  }
  reset();
  fd_ = fd;
  mode_ = mode;
}

void DataFile::openForReading(std::string_view name, const Where& where) {
  openFile(name, Mode::Reading, where);
}

void DataFile::openForWriting(std::string_view name, const Where& where) {
  openFile(name, Mode::Writing, where);
}

void DataFile::flush(const Where& where) {
  std::size_t done = 0;
  while (done < position_) {
    ssize_t n = write(fd_, buffer_.data() + done, position_ - done);
    ++writeCalls_;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failAndClose(codeForErrno(errno, HostStep::Transfer), where);
    if (n == 0) failAndClose(error::DiskFull, where);
    done += static_cast<std::size_t>(n);
  }
  position_ = 0;
}

void DataFile::append(std::string_view bytes, const Where& where) {
  while (!bytes.empty()) {
    std::size_t n = std::min(bytes.size(), buffer_.size() - position_);
    std::memcpy(buffer_.data() + position_, bytes.data(), n);
    position_ += n;
    bytes.remove_prefix(n);
    if (position_ == buffer_.size()) flush(where);
  }
}

void DataFile::requireWriting(const Where& where) const {
  if (mode_ == Mode::Closed) stopWithError(error::BadFileNumber, where);
  if (mode_ != Mode::Writing) stopWithError(error::BadFileMode, where);
}

void DataFile::writeLine(std::string_view text, const Where& where) {
  append(text, where);
  append(" \r\n", where);
}

void DataFile::writeNumber(float v, const Where& where) {
  requireWriting(where);
  char text[kNumberTextMax];
  writeLine(std::string_view(text, formatNumberText(v, text)), where);
}

void DataFile::writeInt16(std::int16_t v, const Where& where) {
  requireWriting(where);
  char text[kNumberTextMax];
  writeLine(std::string_view(text, formatNumberTextInt16(v, text)), where);
}

// The next byte without taking it, or -1 when the host file has no more.
int DataFile::peekByte(const Where& where) {
  if (position_ == filled_) {
    if (hostEnd_) return -1;
    ssize_t n;
    do {
      n = read(fd_, buffer_.data(), buffer_.size());
      ++readCalls_;
    } while (n < 0 && errno == EINTR);
    if (n < 0) failAndClose(codeForErrno(errno, HostStep::Transfer), where);
    position_ = 0;
    filled_ = static_cast<std::size_t>(n);
    if (n == 0) {
      hostEnd_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[position_]);
}

bool DataFile::atDataEnd(const Where& where) {
  int c = peekByte(where);
  return c < 0 || c == kEndOfData;
}

void DataFile::skipBlanks(const Where& where) {
  while (peekByte(where) == ' ') takeByte();
}

double DataFile::readNumber(NumberTarget target, const Where& where) {
  if (mode_ == Mode::Closed) stopWithError(error::BadFileNumber, where);
  if (mode_ != Mode::Reading) stopWithError(error::InputPastEnd, where);
  skipBlanks(where);
  if (atDataEnd(where)) stopWithError(error::InputPastEnd, where);

  std::size_t length = 0;
  while (true) {
    int c = peekByte(where);
    if (c < 0 || c == kEndOfData || c == ' ' || c == ',' || c == '\r') break;
    takeByte();
    if (length < item_.size()) item_[length++] = static_cast<char>(c);
    if (c == '\n' && peekByte(where) == '\r') takeByte();
  }

  skipBlanks(where);
  int next = peekByte(where);
  if (next == ',') {
    takeByte();
  } else if (next == '\r') {
    takeByte();
    if (peekByte(where) == '\n') takeByte();
  }

  ScanResult result = scanNumber(std::string_view(item_.data(), length), 0, target);
  if (result.error != 0) stopWithError(result.error, where);
  return result.value;
}

bool DataFile::atEndOfFile(const Where& where) {
  if (mode_ == Mode::Closed) stopWithError(error::BadFileNumber, where);
  if (mode_ != Mode::Reading) stopWithError(error::BadFileMode, where);
  return atDataEnd(where);
}

void DataFile::closeFile(const Where& where) {
  if (mode_ == Mode::Closed) return;
  if (mode_ == Mode::Writing) flush(where);
  int fd = fd_;
  reset();
  if (close(fd) != 0 && errno != EINTR) {
    stopWithError(codeForErrno(errno, HostStep::Transfer), where);
  }
}

FolderContents DataFile::listFolder(std::string_view name, const Where& where) {
  DosPath path = dosPath(name, where);
  if (path.drive != 'C') stopWithError(error::DeviceUnavailable, where);
  std::vector<std::string> folders = path.folders;
  if (!path.name.empty()) folders.push_back(path.name);
  std::filesystem::path folder = hostFolder(driveRoot_, folders, error::FileNotFound, where);

  FolderContents contents;
  DirHandle dir = openFolder(folder, error::FileNotFound, where);
  errno = 0;
  while (dirent* entry = readdir(dir.get())) {
    // "." and ".." come from the listing itself; other dot names are hidden.
    if (entry->d_name[0] == '.') continue;
    bool isFolder = false;
    if (listedType(folder, *entry, isFolder)) contents.entries.push_back({entry->d_name, isFolder});
    errno = 0;
  }
  if (errno != 0) stopWithError(error::DeviceIoError, where);

  struct statvfs space {};
  if (statvfs(folder.c_str(), &space) != 0) {
    stopWithError(codeForErrno(errno, HostStep::Folder), where);
  }
  contents.freeBytes = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
  return contents;
}
