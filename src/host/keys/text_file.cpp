/*
 * Reads, writes, compares and copies files through POSIX descriptors. readFully and writeFully
 * hide partial transfers, so the functions above them can take a block that is not full as the end
 * of the file. Failures come back as nullopt, false or an error code; only the shorter copyFile
 * throws.
 */
#include "host/keys/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "device/descriptor.h"

namespace {

// Reads up to size bytes, fewer only at the end; -1 on an error.
ssize_t readFully(int fd, char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // read may give fewer bytes than asked for before the end, so only 0 counts as the end.
    const ssize_t got = read(fd, bytes + done, size - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool writeFully(int fd, const char* bytes, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = write(fd, bytes + done, size - done);
    if (wrote < 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The refusals of copy_file (GNU's, the native hosts' library) before it
// opens anything, in its order.
std::errc copyRefusal(const struct stat* to, const struct stat& from, bool overwrite) {
  // A null to means the target does not exist, which leaves only the source to check.
  if (to) {
    // Device and inode together tell one file under two names. This is refused even when
    // overwriting, since opening the target with O_TRUNC would empty the source before it is read.
    if (to->st_dev == from.st_dev && to->st_ino == from.st_ino) return std::errc::file_exists;
    if (!overwrite) return std::errc::file_exists;
    if (!S_ISREG(to->st_mode)) return std::errc::invalid_argument;
  }
  if (!S_ISREG(from.st_mode)) return std::errc::invalid_argument;
  return std::errc{};
}

}  // namespace

std::optional<std::string> textStartOf(const std::filesystem::path& path, std::size_t most) {
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::nullopt;
  // The full size is set aside first, then cut to what was read, so most should stay small.
  std::string text(most, '\0');
  const ssize_t got = readFully(file.fd, text.data(), most);
  if (got < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::optional<std::string> textOf(const std::filesystem::path& path) {
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::nullopt;
  std::string text;
  std::array<char, 4096> block{};
  for (;;) {
    const ssize_t got = readFully(file.fd, block.data(), block.size());
    if (got < 0) return std::nullopt;
    text.append(block.data(), static_cast<std::size_t>(got));
    // A file of exactly 4096 bytes takes a second round, which reads 0 bytes and ends here.
    if (static_cast<std::size_t>(got) < block.size()) return text;
  }
}

bool writeText(const std::filesystem::path& path, std::string_view text, bool append) {
  // Never through a link someone planted at the name (the journal folder may
  // lie in a folder others can write).
  const Descriptor file(
      open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), 0666));
  return file.fd >= 0 && writeFully(file.fd, text.data(), text.size());
}

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  const Descriptor first(open(a.c_str(), O_RDONLY | O_CLOEXEC));
  const Descriptor second(open(b.c_str(), O_RDONLY | O_CLOEXEC));
  // If just one of the two cannot be opened they differ; if neither can, they count as the same.
  if (first.fd < 0 || second.fd < 0) return first.fd < 0 && second.fd < 0;
  std::array<char, 4096> one{}, other{};
  for (;;) {
    const ssize_t got = readFully(first.fd, one.data(), one.size());
    // Comparing the counts catches different lengths: 5000 and 6000 bytes agree on a first block
    // of 4096, then give 904 against 1904. A failed read of the second file gives -1 and differs
    // too.
    if (got < 0 || readFully(second.fd, other.data(), other.size()) != got) return false;
    if (std::memcmp(one.data(), other.data(), static_cast<std::size_t>(got)) != 0) return false;
    if (static_cast<std::size_t>(got) < one.size()) return true;
  }
}

bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite,
              std::error_code& error) {
  const auto failed = [&error](int code) {
    error.assign(code, std::generic_category());
    return false;
  };
  error.clear();
  struct stat target{};
  const bool targetExists = stat(to.c_str(), &target) == 0;
  // A missing target is the normal case; any other failure of stat ends the copy before anything
  // is opened.
  if (!targetExists && errno != ENOENT) return failed(errno);
  struct stat source{};
  if (stat(from.c_str(), &source) != 0) return failed(errno);
  if (const std::errc refusal = copyRefusal(targetExists ? &target : nullptr, source, overwrite); refusal != std::errc{}) {
    return failed(static_cast<int>(refusal));
  }
  const Descriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return failed(errno);
  // Unlike copy_file, never through a link at the target's name.
  const int create = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (overwrite ? O_TRUNC : O_EXCL);
  Descriptor out(open(to.c_str(), create, source.st_mode));
  if (out.fd < 0) return failed(errno);
  // The mode given to open is cut by the umask and ignored for a file that already exists, so it
  // is set again here.
  if (fchmod(out.fd, source.st_mode) != 0) return failed(errno);
  std::array<char, 65536> block{};
  for (;;) {
    const ssize_t got = readFully(in.fd, block.data(), block.size());
    // errno is still that of the failed read or write, as nothing else is called in between.
    if (got < 0 || !writeFully(out.fd, block.data(), static_cast<std::size_t>(got))) return failed(errno);
    if (static_cast<std::size_t>(got) < block.size()) break;
  }
  // Closed by hand because close can be the first call to report a failed write.
  if (close(out.release()) != 0) return failed(errno);
  return true;
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite) {
  std::error_code error;
  if (!copyFile(from, to, overwrite, error)) throw std::filesystem::filesystem_error("cannot copy file", from, to, error);
}
