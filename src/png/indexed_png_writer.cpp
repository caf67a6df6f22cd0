/*
 * Writes a screen as an indexed PNG, handing libpng one row at a time. A writer opens the file and
 * writes header and palette when it is made, then takes `height` rows, then the finish; abandoned
 * earlier, it removes the file. libpng's error jumps end in small functions that return false,
 * which the writer turns into a runtime_error with the stored message. Whole snapshots take the
 * same path.
 */
#include "png/indexed_png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "device/palette.h"
#include "png/png_errors.h"

namespace {

bool start(png_structp png, png_infop info, std::FILE* file, png_uint_32 width, png_uint_32 height,
           png_const_colorp palette) {
  // The jump point holds only while this function runs, so writeRow and end each set their own.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  return true;
}

bool writeRow(png_structp png, const std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool end(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

void writeIndexedPng(const std::string& path, const FrameSnapshot& frame) {
  int width = frame.width == 0 ? kScreenWidth : frame.width;
  int height = frame.width == 0 ? kScreenHeight : frame.height;
  // One row of zeros serves for every y of the blank image.
  const std::vector<png_byte> blank(frame.width == 0 ? std::size_t(width) : 0, 0);
  // Checked before the file is opened, so an existing one is not emptied for a bad snapshot; 320 x
  // 200 needs 64000 pixels.
  if (width <= 0 || height <= 0 ||
      (frame.width != 0 && frame.pixels.size() != std::size_t(width) * height)) {
    throw std::runtime_error("cannot write " + path + ": the screen has no consistent size");
  }
  writeIndexedPngRows(
      path, width, height, frame.palette,
      [&](int y) { return frame.width == 0 ? blank.data() : frame.pixels.data() + std::size_t(y) * width; }, path);
}

IndexedPngWriter::IndexedPngWriter(const std::string& path, int width, int height,
                                   const std::array<Rgb6, 256>& levels, const std::string& shownName)
    : path_(path),
      failure_(shownName.empty() ? "cannot write: " : "cannot write " + shownName + ": "),
      error_(std::make_unique<PngFault>()) {
  png_color palette[256];
  const std::array<Rgb8, 256> colours = eightBitPalette(levels);
  for (std::size_t i = 0; i < colours.size(); ++i) palette[i] = png_color{colours[i].r, colours[i].g, colours[i].b};
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw std::runtime_error(failure_ + std::strerror(errno));
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, error_.get(), onPngError, onPngWarning);
  info_ = png_ ? png_create_info_struct(png_) : nullptr;
  if (!info_ || !start(png_, info_, file_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                       palette)) {
    // A constructor that throws runs no destructor, so fail itself must close and remove the file.
    fail(error_->message);
  }
}

IndexedPngWriter::~IndexedPngWriter() {
  // file_ is null after finish or fail; otherwise the writing broke off and the partial file goes.
  if (!file_) return;
  close();
  std::remove(path_.c_str());
}

void IndexedPngWriter::close() {
  png_destroy_write_struct(&png_, &info_);
  std::fclose(std::exchange(file_, nullptr));
}

void IndexedPngWriter::fail(const std::string& reason) {
  close();
  std::remove(path_.c_str());
  throw std::runtime_error(failure_ + reason);
}

void IndexedPngWriter::write(const std::uint8_t* row) {
  if (!writeRow(png_, row)) fail(error_->message);
}

void IndexedPngWriter::finish() {
  if (!end(png_, info_)) fail(error_->message);
  png_destroy_write_struct(&png_, &info_);
  // Buffered data may be written out only at fclose, so a full disk can show up here. file_
  // becomes null either way, which keeps the destructor from closing it again.
  if (std::fclose(std::exchange(file_, nullptr)) != 0) {
    std::remove(path_.c_str());
    throw std::runtime_error(failure_ + "write failed");
  }
}

void writeIndexedPngRows(const std::string& path, int width, int height,
                         const std::array<Rgb6, 256>& palette,
                         const std::function<const std::uint8_t*(int y)>& rowAt, const std::string& shownName) {
  IndexedPngWriter writer(path, width, height, palette, shownName);
  // Each row is written before the next is asked for, so rowAt may reuse one buffer. If it throws,
  // the writer's destructor removes the file.
  for (int y = 0; y < height; ++y) writer.write(rowAt(y));
  writer.finish();
}
