#include "device/data_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "device/number_text.h"

DataFile::DataFile(FileOpener open, FileTransfer transfer)
    : open_(std::move(open)), transfer_(transfer) {}

DataFile::~DataFile() { abandonFile(); }

void DataFile::abandonFile() {
  if (mode_ == Mode::Closed) return;
  discardFile(file_);
  reset();
}

void DataFile::reset() {
  mode_ = Mode::Closed;
  position_ = 0;
  filled_ = 0;
  hostEnd_ = false;
}

// A failed transfer leaves no file open: what was buffered is dropped rather
// than written again by a later closeFile.
void DataFile::failAndClose(int code, ErrorSite site) {
  abandonFile();
  stopWithError(code, site);
}

void DataFile::openFile(std::string_view name, Mode mode, ErrorSite site) {
  if (mode_ != Mode::Closed) stopWithError(error::FileAlreadyOpen, site);
  OpenedFile file = open_(name, mode == Mode::Reading ? FileAccess::Read : FileAccess::Write, site);
  reset();
  file_ = std::move(file);
  mode_ = mode;
}

void DataFile::openForReading(std::string_view name, ErrorSite site) {
  openFile(name, Mode::Reading, site);
}

void DataFile::openForWriting(std::string_view name, ErrorSite site) {
  openFile(name, Mode::Writing, site);
}

// Writes out the buffered bytes: 0 when done, else the errno of the
// failure (ENOSPC for a write that took nothing). A new file that runs out
// of room goes on in the file it replaces, where that can be done safely.
int DataFile::writeBuffered() {
  std::size_t done = 0;
  while (done < position_) {
    ssize_t n = transfer_.write(file_.fd, buffer_.data() + done, position_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (int err = continueInPlace(file_, n < 0 ? errno : ENOSPC)) return err;
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

void DataFile::flush(ErrorSite site) {
  if (int err = writeBuffered()) failAndClose(errorCodeOf(err, HostStep::Transfer), site);
  position_ = 0;
}

void DataFile::append(std::string_view bytes, ErrorSite site) {
  while (!bytes.empty()) {
    std::size_t n = std::min(bytes.size(), buffer_.size() - position_);
    std::memcpy(buffer_.data() + position_, bytes.data(), n);
    position_ += n;
    bytes.remove_prefix(n);
    if (position_ == buffer_.size()) flush(site);
  }
}

void DataFile::requireWriting(ErrorSite site) const {
  if (mode_ == Mode::Closed) stopWithError(error::BadFileNumber, site);
  if (mode_ != Mode::Writing) stopWithError(error::BadFileMode, site);
}

void DataFile::writeLine(std::string_view text, ErrorSite site) {
  append(text, site);
  append(" \r\n", site);
}

// Any number (writeNumber made the common line already when it could).
void DataFile::writeAnyNumber(float v, ErrorSite site) {
  requireWriting(site);
  char line[kLineMax];
  if (std::size_t length = wholeNumberLine(v, line)) return append(std::string_view(line, length), site);
  char text[kNumberTextMax];
  writeLine(std::string_view(text, formatNumberText(v, text)), site);
}

void DataFile::writeInt16(std::int16_t v, ErrorSite site) {
  requireWriting(site);
  char text[kNumberTextMax];
  writeLine(std::string_view(text, formatNumberTextInt16(v, text)), site);
}

// The next byte without taking it, or -1 when the host file has no more.
int DataFile::peekByte(ErrorSite site) {
  if (position_ == filled_) {
    if (hostEnd_) return -1;
    ssize_t n;
    do {
      n = transfer_.read(file_.fd, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) failAndClose(errorCodeOf(errno, HostStep::Transfer), site);
    position_ = 0;
    filled_ = static_cast<std::size_t>(n);
    if (n > 0 && watch_ && !watch_(std::string_view(buffer_.data(), filled_))) hostEnd_ = true;
    if (n == 0) {
      hostEnd_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[position_]);
}

bool DataFile::atDataEnd(ErrorSite site) {
  int c = peekByte(site);
  return c < 0 || c == kEndOfData;
}

void DataFile::skipBlanks(ErrorSite site) {
  while (peekByte(site) == ' ') takeByte();
}

// Any number, in the general reading (readNumber took the common line
// already when it could).
double DataFile::readAnyNumber(NumberTarget target, ErrorSite site) {
  if (mode_ == Mode::Closed) stopWithError(error::BadFileNumber, site);
  if (mode_ != Mode::Reading) stopWithError(error::InputPastEnd, site);
  skipBlanks(site);
  if (atDataEnd(site)) stopWithError(error::InputPastEnd, site);

  std::size_t length = 0;
  while (true) {
    int c = peekByte(site);
    if (c < 0 || c == kEndOfData || c == ' ' || c == ',' || c == '\r') break;
    takeByte();
    if (length < item_.size()) item_[length++] = static_cast<char>(c);
    if (c == '\n' && peekByte(site) == '\r') takeByte();
  }

  skipBlanks(site);
  int next = peekByte(site);
  if (next == ',') {
    takeByte();
  } else if (next == '\r') {
    takeByte();
    if (peekByte(site) == '\n') takeByte();
  }

  ScanResult result = scanNumber(std::string_view(item_.data(), length), 0, target);
  if (result.error != 0) stopWithError(result.error, site);
  return result.value;
}

bool DataFile::atEndOfHostFile(ErrorSite site) {
  if (mode_ == Mode::Closed) stopWithError(error::BadFileNumber, site);
  if (mode_ != Mode::Reading) stopWithError(error::BadFileMode, site);
  return atDataEnd(site);
}

void DataFile::closeFile(ErrorSite site) {
  if (mode_ == Mode::Closed) return;
  if (mode_ == Mode::Writing) flush(site);
  OpenedFile file = std::move(file_);
  file_ = {};
  reset();
  commitFile(file, site);
}
