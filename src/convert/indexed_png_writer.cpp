/*
 * Writes 256-colour palette PNG files through libpng, from a whole frame or from rows asked for
 * one at a time. writeIndexedPng settles the size and passes a row source to writeIndexedPngRows,
 * which converts the palette's levels, opens the file and has encode make the libpng writing
 * calls. When encoding or closing fails, the file is removed and std::runtime_error is thrown.
 */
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

// rowAt holds no objects across the jump: it only hands out row pointers.
bool encode(png_structp png, png_infop info, std::FILE* file, png_uint_32 width, png_uint_32 height,
            png_const_colorp palette, const std::function<const std::uint8_t*(int y)>& rowAt) {
  // An error jump out of a libpng call below lands here with a non-zero result, so this has to
  // come before those calls.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rowAt(static_cast<int>(y)));
  png_write_end(png, info);
  return true;
}

}  // namespace

int pngLevelOf(int vgaLevel) { return eightBitLevel(vgaLevel); }

// Adding 127 before the division rounds to the nearest level: 2 gives 253 / 255 = 0, 3 gives 316 /
// 255 = 1 and 255 gives 63.
int vgaLevelOf(int pngLevel) { return (pngLevel * 63 + 127) / 255; }

void writeIndexedPng(const std::string& path, const FrameSnapshot& frame) {
  int width = frame.width == 0 ? kTextWidth : frame.width;
  int height = frame.width == 0 ? kTextHeight : frame.height;
  // A frame of width 0 becomes an image of colour 0 throughout; this one row serves for every y.
  const std::vector<png_byte> blank(frame.width == 0 ? std::size_t(width) : 0, 0);
  // The row source below steps through pixels by width without a check of its own, so the count
  // must match exactly.
  if (width <= 0 || height <= 0 ||
      (frame.width != 0 && frame.pixels.size() != std::size_t(width) * height)) {
    throw std::runtime_error("cannot write " + path + ": the screen has no consistent size");
  }
  writeIndexedPngRows(path, width, height, frame.palette, [&](int y) {
    return frame.width == 0 ? blank.data() : frame.pixels.data() + std::size_t(y) * width;
  });
}

void writeIndexedPngRows(const std::string& path, int width, int height,
                         const std::array<Rgb6, 256>& levels,
                         const std::function<const std::uint8_t*(int y)>& rowAt) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = png_color{static_cast<png_byte>(pngLevelOf(levels[i].r)),
                           static_cast<png_byte>(pngLevelOf(levels[i].g)),
                           static_cast<png_byte>(pngLevelOf(levels[i].b))};
  }

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error(systemError("cannot write", path));
  PngFault error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool encoded = info && encode(png, info, file, width, height, palette, rowAt);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
  bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) {
    std::remove(path.c_str());
    throw std::runtime_error("cannot write " + path + ": " +
                             (encoded ? std::string("write failed") : std::string(error.message)));
  }
}
