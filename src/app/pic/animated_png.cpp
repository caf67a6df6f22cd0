#include "app/pic/animated_png.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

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
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  putU32(out, static_cast<std::uint32_t>(crc));
}

// The rows, each after filter byte 0, deflated.
std::vector<std::uint8_t> imageData(const AnimationFrame& frame) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(frame.width + 1) * frame.height);
  for (int y = 0; y < frame.height; ++y) {
    raw.push_back(0);
    auto row = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
    raw.insert(raw.end(), row, row + frame.width);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::runtime_error("cannot compress a frame");
  }
  packed.resize(size);
  return packed;
}

}  // namespace

AnimatedPng::AnimatedPng(int width, int height, const std::array<PngColour, 256>& palette, int fps)
    : fps_(fps) {
  std::vector<std::uint8_t> header;
  putU32(header, static_cast<std::uint32_t>(width));
  putU32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter choice, no interlace
  appendChunk(head_, "IHDR", header);
  std::vector<std::uint8_t> colours;
  for (const PngColour& c : palette) colours.insert(colours.end(), {c.r, c.g, c.b});
  appendChunk(head_, "PLTE", colours);
}

void AnimatedPng::addFrame(const AnimationFrame& frame) {
  std::vector<std::uint8_t> control;
  putU32(control, sequence_++);
  putU32(control, static_cast<std::uint32_t>(frame.width));
  putU32(control, static_cast<std::uint32_t>(frame.height));
  putU32(control, static_cast<std::uint32_t>(frame.x));
  putU32(control, static_cast<std::uint32_t>(frame.y));
  putU16(control, 1);                                  // delay: 1 / fps s
  putU16(control, static_cast<std::uint16_t>(fps_));
  control.insert(control.end(), {0, 0});               // dispose: none; blend: source
  appendChunk(chunks_, "fcTL", control);
  std::vector<std::uint8_t> data = imageData(frame);
  if (frames_ == 0) {
    appendChunk(chunks_, "IDAT", data);
  } else {
    std::vector<std::uint8_t> numbered;
    putU32(numbered, sequence_++);
    numbered.insert(numbered.end(), data.begin(), data.end());
    appendChunk(chunks_, "fdAT", numbered);
  }
  ++frames_;
}

void AnimatedPng::write(const std::filesystem::path& path) const {
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> control;
  putU32(control, static_cast<std::uint32_t>(frames_));
  putU32(control, 0);  // played forever
  std::vector<std::uint8_t> file(kSignature, kSignature + sizeof kSignature);
  file.insert(file.end(), head_.begin(), head_.end());
  appendChunk(file, "acTL", control);
  file.insert(file.end(), chunks_.begin(), chunks_.end());
  appendChunk(file, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}
