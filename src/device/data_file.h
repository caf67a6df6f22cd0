// Data files: one decimal number per line, one file open at a time, read and
// written through a 512-byte buffer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "device/scan_number.h"
#include "device/stop.h"

// One entry of a folder as the listing shows it: an ordinary file or folder
// under its host name.
struct FolderEntry {
  std::string name;
  bool isFolder = false;
};

struct FolderContents {
  std::vector<FolderEntry> entries;  // in the order the file system returns them
  std::uint64_t freeBytes = 0;       // free space of the file system that holds the folder
};

class DataFile {
 public:
  // driveRoot is the host folder that stands for C:\ (the folder the program
  // was started in).
  explicit DataFile(std::filesystem::path driveRoot);
  // Closes an open file, writing out what is buffered; never throws.
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  void openForReading(std::string_view name, const Where& where = Where::current());
  void openForWriting(std::string_view name, const Where& where = Where::current());
  void writeNumber(float v, const Where& where = Where::current());
  void writeInt16(std::int16_t v, const Where& where = Where::current());
  double readNumber(NumberTarget target = NumberTarget::Single,
                    const Where& where = Where::current());
  bool atEndOfFile(const Where& where = Where::current());
  void closeFile(const Where& where = Where::current());

  // The folder's ordinary files and folders, without "." and ".." and
  // without hidden entries (host names starting with "."). A folder that
  // does not exist stops with "File not found". No data file is involved.
  FolderContents listFolder(std::string_view name, const Where& where = Where::current());

  const std::filesystem::path& driveRoot() const;

  // System calls made on data files so far (read and write), for tests.
  std::size_t readCalls() const { return readCalls_; }
  std::size_t writeCalls() const { return writeCalls_; }

  // The longest part of one item that readNumber keeps; the rest of a longer
  // item is read and skipped.
  static constexpr std::size_t kItemLimit = 4096;

 private:
  enum class Mode { Closed, Reading, Writing };

  void openFile(std::string_view name, Mode mode, const Where& where);
  void requireWriting(const Where& where) const;
  void writeLine(std::string_view text, const Where& where);
  void reset();
  void append(std::string_view bytes, const Where& where);
  void flush(const Where& where);
  int peekByte(const Where& where);
  void takeByte() { ++position_; }
  void skipBlanks(const Where& where);
  bool atDataEnd(const Where& where);
  [[noreturn]] void failAndClose(int code, const Where& where);

  std::filesystem::path driveRoot_;
  int fd_ = -1;
  Mode mode_ = Mode::Closed;
  std::array<char, 512> buffer_{};
  std::size_t position_ = 0;  // next byte to read, or bytes waiting to be written
  std::size_t filled_ = 0;    // bytes in the buffer when reading
  bool hostEnd_ = false;      // the host file has no more bytes
  std::array<char, kItemLimit> item_{};
  std::size_t readCalls_ = 0;
  std::size_t writeCalls_ = 0;
};
