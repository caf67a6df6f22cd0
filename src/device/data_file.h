// Data files: one decimal number per line, one file open at a time, read and
// written through a 512-byte buffer. Where a name leads is up to the opener:
// the emulated drive for the program, a host path for the converter.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "device/host_file.h"
#include "device/scan_number.h"
#include "device/stop.h"

// Opens the file a name stands for, or stops.
using FileOpener = std::function<OpenedFile(std::string_view name, FileAccess access, ErrorSite site)>;

// The system calls that move the bytes; tests put counting ones in.
struct FileTransfer {
  ssize_t (*read)(int fd, void* bytes, std::size_t count) = ::read;
  ssize_t (*write)(int fd, const void* bytes, std::size_t count) = ::write;
};

// The byte that ends the data of a file, wherever it stands.
constexpr char kEndOfData = 0x1A;

class DataFile {
 public:
  explicit DataFile(FileOpener open, FileTransfer transfer = {});
  // Abandons an open file (see abandonFile); never throws.
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Hands each block read from a file to watch too (the converter checks the
  // raw bytes as the reader takes them). When watch returns false it needs
  // no more: the file ends after that block for the reader.
  void watchReads(std::function<bool(std::string_view bytes)> watch) { watch_ = std::move(watch); }

  void openForReading(std::string_view name, ErrorSite site);
  void openForWriting(std::string_view name, ErrorSite site);
  // The line of a whole number is made in the buffer itself where it has
  // room, without a call: a picture is written a number at a time.
  void writeNumber(float v, ErrorSite site) {
    if (mode_ == Mode::Writing && buffer_.size() - position_ >= kLineMax) {
      if (std::size_t length = wholeNumberLine(v, buffer_.data() + position_)) {
        position_ += length;
        if (position_ == buffer_.size()) flush(site);
        return;
      }
    }
    writeAnyNumber(v, site);
  }
  void writeInt16(std::int16_t v, ErrorSite site);
  // The line of a whole number that lies wholly in the buffer is taken here,
  // without a call: a picture is read a number at a time.
  double readNumber(NumberTarget target, ErrorSite site) {
    if (double value; mode_ == Mode::Reading && takeWholeNumberLine(target, value)) return value;
    return readAnyNumber(target, site);
  }
  bool atEndOfFile(ErrorSite site) {
    if (mode_ == Mode::Reading && position_ < filled_) return buffer_[position_] == kEndOfData;
    return atEndOfHostFile(site);
  }
  // Closes the file; a file being written replaces its target only now,
  // once the last buffer is out.
  void closeFile(ErrorSite site);
  // Closes the file without finishing it: an unfinished written file is
  // removed and the file it was to replace stays as it was.
  void abandonFile();

  // The longest part of one item that readNumber keeps; the rest of a longer
  // item is read and skipped.
  static constexpr std::size_t kItemLimit = 4096;

 private:
  enum class Mode { Closed, Reading, Writing };
  // The longest line of a whole number: sign place, 7 digits, " \r\n".
  static constexpr std::size_t kLineMax = 11;

  static std::size_t wholeNumberLine(float v, char* line);
  bool takeWholeNumberLine(NumberTarget target, double& value);
  void writeAnyNumber(float v, ErrorSite site);
  double readAnyNumber(NumberTarget target, ErrorSite site);
  bool atEndOfHostFile(ErrorSite site);

  void openFile(std::string_view name, Mode mode, ErrorSite site);
  void requireWriting(ErrorSite site) const;
  void writeLine(std::string_view text, ErrorSite site);
  void reset();
  void append(std::string_view bytes, ErrorSite site);
  int writeBuffered();
  void flush(ErrorSite site);
  int peekByte(ErrorSite site);
  void takeByte() { ++position_; }
  void skipBlanks(ErrorSite site);
  bool atDataEnd(ErrorSite site);
  [[noreturn]] void failAndClose(int code, ErrorSite site);

  FileOpener open_;
  FileTransfer transfer_;
  std::function<bool(std::string_view bytes)> watch_;
  OpenedFile file_;
  Mode mode_ = Mode::Closed;
  std::array<char, 512> buffer_{};
  std::size_t position_ = 0;  // next byte to read, or bytes waiting to be written
  std::size_t filled_ = 0;    // bytes in the buffer when reading
  bool hostEnd_ = false;      // the host file has no more bytes
  std::array<char, kItemLimit> item_{};
};

// The line of a whole number below 10^7 (every pixel and bound of a
// picture) into the kLineMax bytes at line: the sign place, the digits,
// " \r\n", the very bytes the number text gives. Its length, or 0 for any
// other number.
inline std::size_t DataFile::wholeNumberLine(float v, char* line) {
  if (!(v > -1e7f && v < 1e7f)) return 0;
  const int whole = static_cast<int>(v);
  if (static_cast<float>(whole) != v) return 0;
  line[0] = whole < 0 ? '-' : ' ';
  char* end = std::to_chars(line + 1, line + kLineMax, whole < 0 ? -whole : whole).ptr;
  std::memcpy(end, " \r\n", 3);
  return static_cast<std::size_t>(end + 3 - line);
}

// A line of a whole number of up to 9 digits lying wholly in the buffer
// (blanks, an optional "-", the digits, blanks, CR LF), taken in one go with
// the value the general reading gives it. False, with nothing taken, for
// anything else: the general reading decides.
inline bool DataFile::takeWholeNumberLine(NumberTarget target, double& value) {
  const char* p = buffer_.data() + position_;
  const char* const end = buffer_.data() + filled_;
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  long whole = 0;
  for (; p < end && p - digits < 9 && *p >= '0' && *p <= '9'; ++p) whole = whole * 10 + (*p - '0');
  if (p == digits) return false;
  while (p < end && *p == ' ') ++p;
  if (end - p < 2 || p[0] != '\r' || p[1] != '\n') return false;
  const long signedWhole = negative ? -whole : whole;
  if (target == NumberTarget::Single) {
    // "-0" is a negative zero, as the general reading makes it.
    const double exact = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    value = static_cast<float>(exact);
  } else {
    if (signedWhole < -32768 || signedWhole > 32767) return false;
    value = static_cast<std::int16_t>(signedWhole);
  }
  position_ = static_cast<std::size_t>(p + 2 - buffer_.data());
  return true;
}
