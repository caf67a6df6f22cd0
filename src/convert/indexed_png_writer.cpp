#include "convert/indexed_png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "convert/png_errors.h"
#include "device/palette.h"

namespace {

constexpr int kTextWidth = 320;
constexpr int kTextHeight = 200;

bool encode(png_structp png, png_infop info, std::FILE* file, png_uint_32 width, png_uint_32 height,
            png_const_colorp palette, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

int pngLevelOf(int vgaLevel) { return eightBitLevel(vgaLevel); }

int vgaLevelOf(int pngLevel) { return (pngLevel * 63 + 127) / 255; }

void writeIndexedPng(const std::string& path, const FrameSnapshot& frame) {
  int width = frame.width == 0 ? kTextWidth : frame.width;
  int height = frame.width == 0 ? kTextHeight : frame.height;
  std::vector<png_byte> pixels = frame.width == 0
                                     ? std::vector<png_byte>(std::size_t(width) * height, 0)
                                     : frame.pixels;
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height) {
    throw std::runtime_error("cannot write " + path + ": the screen has no consistent size");
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = pixels.data() + std::size_t(y) * width;
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = png_color{static_cast<png_byte>(pngLevelOf(frame.palette[i].r)),
                           static_cast<png_byte>(pngLevelOf(frame.palette[i].g)),
                           static_cast<png_byte>(pngLevelOf(frame.palette[i].b))};
  }

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error(systemError("cannot write", path));
  PngFault error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool encoded = info && encode(png, info, file, width, height, palette, rows.data());
  png_destroy_write_struct(&png, &info);
  bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) {
    std::remove(path.c_str());
    throw std::runtime_error("cannot write " + path + ": " +
                             (encoded ? std::string("write failed") : std::string(error.message)));
  }
}
