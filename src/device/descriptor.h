// Open host file descriptors: owned, locked, and reached by a path.
#pragma once
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

// A descriptor closed when it goes, unless it is released.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int fd = -1) : fd(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Takes fd's exclusive lock, waiting while another holds it. File systems
// without locks refuse it, and fd is then not locked.
inline void lockExclusive(int fd) {
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// The path by which this process reaches the open file of fd, whatever its
// name became since (or without a name at all).
inline std::filesystem::path descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
