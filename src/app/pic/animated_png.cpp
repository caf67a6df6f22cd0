/*
 * Builds PNG chunks in memory and writes them to a file descriptor in pieces. The constructor
 * queues the signature, IHDR, PLTE and an acTL with a count of zero; each addFrame queues an fcTL
 * and the frame's deflated pixels, and flush empties the queue into the file once it is large
 * enough. finish must come last: it queues IEND, flushes, then overwrites the acTL with the real
 * count, at the offset noted before the first flush.
 */
#include "app/pic/animated_png.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace {

// Most significant byte first, as PNG stores its integers: 320 (0x140) becomes 00 00 01 40.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Length, type, data, CRC of type and data.
void appendChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  putU32(out, static_cast<std::uint32_t>(data.size()));
  // An index and not a pointer, since the inserts below may move the buffer.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  putU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

// One deflate stream for every frame, reset between them: the bytes of
// compress2 at the default level, without its allocations each time.
struct AnimatedPng::Deflater {
  // Zeroed, so that deflateInit finds null allocators and takes zlib's own.
  z_stream stream{};
  std::vector<std::uint8_t> raw;

  Deflater() {
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("cannot compress a frame");
  }
  ~Deflater() { deflateEnd(&stream); }

  // The rows, each after filter byte 0, deflated.
  std::vector<std::uint8_t> imageData(const AnimationFrame& frame) {
    raw.clear();
    for (int y = 0; y < frame.height; ++y) {
      raw.push_back(0);
      auto row = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
      raw.insert(raw.end(), row, row + frame.width);
    }
    // Room for the worst case, so that one deflate call with Z_FINISH can take all the rows.
    std::vector<std::uint8_t> packed(deflateBound(&stream, static_cast<uLong>(raw.size())));
    stream.next_in = raw.data();
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    const int done = deflate(&stream, Z_FINISH);
    packed.resize(packed.size() - stream.avail_out);
    // The reset keeps the stream's memory but drops its history, so each frame is a zlib stream of
    // its own.
    if (done != Z_STREAM_END || deflateReset(&stream) != Z_OK) throw std::runtime_error("cannot compress a frame");
    return packed;
  }
};

namespace {

// acTL: how many frames, played forever.
std::vector<std::uint8_t> animationControl(int frames) {
  // Two numbers make 8 data bytes and a 20-byte chunk whatever the count, so finish() can replace
  // it in place.
  std::vector<std::uint8_t> control;
  putU32(control, static_cast<std::uint32_t>(frames));
  putU32(control, 0);
  std::vector<std::uint8_t> chunk;
  appendChunk(chunk, "acTL", control);
  return chunk;
}

[[noreturn]] void failWith(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// The frames are written a piece of this size at a time.
constexpr std::size_t kPieceBytes = 1 << 16;

}  // namespace

AnimatedPng::AnimatedPng(const std::filesystem::path& path, int width, int height,
                         const std::array<PngColour, 256>& palette, int fps)
    : deflater_(std::make_unique<Deflater>()), fps_(fps) {
  // No O_CREAT: the file must exist already, and a missing one throws.
  fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) failWith("open");
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  pending_.assign(kSignature, kSignature + sizeof kSignature);
  std::vector<std::uint8_t> header;
  putU32(header, static_cast<std::uint32_t>(width));
  putU32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter choice, no interlace
  appendChunk(pending_, "IHDR", header);
  std::vector<std::uint8_t> colours;
  for (const PngColour& c : palette) colours.insert(colours.end(), {c.r, c.g, c.b});
  appendChunk(pending_, "PLTE", colours);
  // Nothing is flushed yet, so the size of the queue is the file offset: 8 + 25 + 780 = 813.
  controlAt_ = pending_.size();
  const std::vector<std::uint8_t> control = animationControl(0);
  pending_.insert(pending_.end(), control.begin(), control.end());
}

AnimatedPng::~AnimatedPng() {
  if (fd_ >= 0) ::close(fd_);
}

void AnimatedPng::addFrame(const AnimationFrame& frame) {
  std::vector<std::uint8_t> control;
  // fcTL and fdAT share one numbering, IDAT has none: the first frame takes 0, the second 1 and 2,
  // the third 3 and 4.
  putU32(control, sequence_++);
  putU32(control, static_cast<std::uint32_t>(frame.width));
  putU32(control, static_cast<std::uint32_t>(frame.height));
  putU32(control, static_cast<std::uint32_t>(frame.x));
  putU32(control, static_cast<std::uint32_t>(frame.y));
  putU16(control, 1);                                  // delay: 1 / fps s
  putU16(control, static_cast<std::uint16_t>(fps_));
  control.insert(control.end(), {0, 0});               // dispose: none; blend: source
  appendChunk(pending_, "fcTL", control);
  std::vector<std::uint8_t> data = deflater_->imageData(frame);
  if (frames_ == 0) {
    appendChunk(pending_, "IDAT", data);
  } else {
    std::vector<std::uint8_t> numbered;
    putU32(numbered, sequence_++);
    numbered.insert(numbered.end(), data.begin(), data.end());
    appendChunk(pending_, "fdAT", numbered);
  }
  ++frames_;
  if (pending_.size() >= kPieceBytes) flush();
}

void AnimatedPng::flush() {
  // write may take less than it was offered, so the rest is offered again from done on.
  for (std::size_t done = 0; done < pending_.size();) {
    const ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) failWith("write");
    done += static_cast<std::size_t>(put);
  }
  pending_.clear();
}

void AnimatedPng::finish() {
  appendChunk(pending_, "IEND", {});
  flush();
  const std::vector<std::uint8_t> control = animationControl(frames_);
  if (::pwrite(fd_, control.data(), control.size(), static_cast<off_t>(controlAt_)) !=
      static_cast<ssize_t>(control.size())) {
    failWith("write");
  }
  // fd_ is -1 before the result of close is looked at, so the destructor does not close it again
  // when this throws.
  if (::close(std::exchange(fd_, -1)) != 0) failWith("write");
}
