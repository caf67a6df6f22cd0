#include "host/keys/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "device/descriptor.h"

namespace {

// Reads up to size bytes, fewer only at the end; -1 on an error.
ssize_t readFully(int fd, char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, bytes + done, size - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

std::optional<std::string> textOf(const std::filesystem::path& path) {
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::nullopt;
  std::string text;
  std::array<char, 4096> block{};
  for (;;) {
    const ssize_t got = readFully(file.fd, block.data(), block.size());
    if (got < 0) return std::nullopt;
    text.append(block.data(), static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < block.size()) return text;
  }
}

bool writeText(const std::filesystem::path& path, std::string_view text, bool append) {
  // Never through a link someone planted at the name (the journal folder may
  // lie in a folder others can write).
  const Descriptor file(
      open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), 0666));
  if (file.fd < 0) return false;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(file.fd, text.data() + done, text.size() - done);
    if (wrote < 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  const Descriptor first(open(a.c_str(), O_RDONLY | O_CLOEXEC));
  const Descriptor second(open(b.c_str(), O_RDONLY | O_CLOEXEC));
  if (first.fd < 0 || second.fd < 0) return first.fd < 0 && second.fd < 0;
  std::array<char, 4096> one{}, other{};
  for (;;) {
    const ssize_t got = readFully(first.fd, one.data(), one.size());
    if (got < 0 || readFully(second.fd, other.data(), other.size()) != got) return false;
    if (std::memcmp(one.data(), other.data(), static_cast<std::size_t>(got)) != 0) return false;
    if (static_cast<std::size_t>(got) < one.size()) return true;
  }
}
