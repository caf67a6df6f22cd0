// Data-file system calls that count themselves, for tests and benchmarks
// that check how often the files reach the system.
#pragma once
#include <unistd.h>

#include <cstddef>

#include "device/data_file.h"

struct TransferCounts {
  static inline std::size_t reads = 0;
  static inline std::size_t writes = 0;
};

inline FileTransfer countedTransfer() {
  return FileTransfer{
      [](int fd, void* bytes, std::size_t count) {
        ++TransferCounts::reads;
        return ::read(fd, bytes, count);
      },
      [](int fd, const void* bytes, std::size_t count) {
        ++TransferCounts::writes;
        return ::write(fd, bytes, count);
      }};
}
