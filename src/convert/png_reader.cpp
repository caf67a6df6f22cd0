/*
 * Decodes PNG files with libpng in two ways. readPngImage takes any colour type: palette files
 * keep their indices and also get RGBA pixels, while others are read a second time straight to
 * RGBA. readIndexedPng takes just 8-bit palette files and fills a FrameSnapshot. libpng reports
 * errors by longjmp, so its calls sit in small helpers that return false, and the readers release
 * the libpng structs and the file before they throw the message kept in PngFault.
 */
#include "convert/png_reader.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "convert/indexed_png_writer.h"
#include "convert/png_errors.h"

namespace {

constexpr std::size_t kSignatureSize = 8;

struct PngHeader {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
};

// False means libpng jumped back to the setjmp with an error. The jump skips destructors, so
// objects that own something belong in the caller, not here.
bool readHeader(png_structp png, png_infop info, std::FILE* file, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // openPng has already consumed the signature; without this call libpng would look for it at byte
  // 8 and reject the file.
  png_set_sig_bytes(png, kSignatureSize);
  png_read_info(png, info);
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth,
               &header->colourType, nullptr, nullptr, nullptr);
  return true;
}

// One byte per index whatever the bit depth; interlaced files are
// assembled by libpng.
bool readIndexRows(png_structp png, png_infop info, png_bytepp rows) {
  // The jump point set by readHeader died when that function returned, so a new one is needed
  // before libpng is called again.
  if (setjmp(png_jmpbuf(png))) return false;
  // Packing spreads 1, 2 and 4-bit indices to a byte each, which the caller's rows of width bytes
  // rely on. These settings must come before png_read_update_info, which applies them.
  png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_read_image(png, rows);
  // Reading on to the end of the file brings out damage that lies after the pixels.
  png_read_end(png, nullptr);
  return true;
}

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

[[noreturn]] void fail(PngReadError::Kind kind, const std::string& message) {
  throw PngReadError(kind, message);
}

// Returns the file positioned just after its signature, which readHeader depends on. A missing
// file, a failed read and a file of another type get different kinds; a file of 5 bytes, read
// without an error, counts as not a PNG.
FileHandle openPng(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    // errno is copied at once, before another library call can change it.
    int err = errno;
    if (err == ENOENT) fail(PngReadError::Kind::Missing, "File not found");
    fail(PngReadError::Kind::Broken, std::strerror(err));
  }
  png_byte signature[kSignatureSize];
  std::size_t got = std::fread(signature, 1, kSignatureSize, file.get());
  if (got < kSignatureSize && std::ferror(file.get())) {
    fail(PngReadError::Kind::Broken, std::strerror(errno));
  }
  if (got < kSignatureSize || png_sig_cmp(signature, 0, kSignatureSize) != 0) {
    fail(PngReadError::Kind::NotPng, "not a PNG file");
  }
  return file;
}

// Copies the palette and makes the RGBA pixels from the indices. The PLTE and tRNS pointers belong
// to info, so this must run before the read struct is destroyed.
void readPalettePixels(png_structp png, png_infop info, PngImage& image) {
  png_colorp plte = nullptr;
  int plteSize = 0;
  if (png_get_PLTE(png, info, &plte, &plteSize) == 0) plteSize = 0;
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) == 0) alphaCount = 0;
  for (int i = 0; i < plteSize; ++i) {
    image.palette.push_back(PngColour{plte[i].red, plte[i].green, plte[i].blue});
  }

  std::size_t count = image.indices.size();
  image.rgba.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    int index = image.indices[i];
    // libpng refuses indices beyond the PLTE only in some versions; such a
    // pixel shows as opaque black.
    PngColour colour = index < plteSize ? image.palette[index] : PngColour{};
    image.rgba[4 * i] = colour.r;
    image.rgba[4 * i + 1] = colour.g;
    image.rgba[4 * i + 2] = colour.b;
    // tRNS may be shorter than the palette, and entries beyond it are opaque: with two alpha
    // values, index 1 takes alpha[1] and index 2 gets 255.
    image.rgba[4 * i + 3] = index < alphaCount ? alpha[index] : 255;
  }
}

// Uses libpng's simplified interface, which opens the path itself and converts whatever colour
// type and depth it finds to 8-bit RGBA.
void readColourImage(const std::string& path, PngImage& result) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    fail(PngReadError::Kind::Broken, "damaged PNG file: " + std::string(image.message));
  }
  image.format = PNG_FORMAT_RGBA;
  result.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) == 0) {
    // The message lives inside image, so it is copied out before the image is freed.
    std::string message = image.message;
    png_image_free(&image);
    fail(PngReadError::Kind::Broken, "damaged PNG file: " + message);
  }
}

// palette points into libpng's info struct and is valid only until that struct is destroyed.
struct IndexedPngHeader {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  png_colorp palette = nullptr;
  int paletteSize = 0;
};

// Reads from the first byte of the file, signature included, so unlike readHeader it must not tell
// libpng to skip any bytes.
bool decodeHeader(png_structp png, png_infop info, std::FILE* file, IndexedPngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType,
               nullptr, nullptr, nullptr);
  if (png_get_PLTE(png, info, &header->palette, &header->paletteSize) == 0) header->paletteSize = 0;
  return true;
}

// Sets no unpacking of small indices, so a row fits its width bytes only because the caller has
// already turned away everything but 8-bit palette files.
bool decodeRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

}  // namespace

// Reads the header, checks the size, then decodes. Problems are collected as text and thrown after
// clean-up, because the libpng structs have no owner that would free them during an exception.
PngImage readPngImage(const std::string& path) {
  FileHandle file = openPng(path);
  PngFault fault;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &fault, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  PngHeader header;
  bool haveHeader = info && readHeader(png, info, file.get(), &header);

  PngImage image;
  std::string problem;
  PngReadError::Kind kind = PngReadError::Kind::Broken;
  if (!haveHeader) {
    problem = "damaged PNG file: " + std::string(fault.message);
  } else if (static_cast<double>(header.width) * header.height > kMaxPngPixels) {
    // The pixel count is compared as a double because a 32-bit product can wrap: 65536 x 65536
    // would come out as 0 and pass the limit.
    kind = PngReadError::Kind::TooLarge;
    problem = "too large (" + std::to_string(header.width) + " x " + std::to_string(header.height) +
              " pixels)";
  } else {
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.indexed = header.colourType == PNG_COLOR_TYPE_PALETTE;
  }
  if (problem.empty() && image.indexed) {
    image.indices.resize(static_cast<std::size_t>(image.width) * image.height);
    // libpng wants one pointer per row; they all point into the single indices buffer, row y
    // starting at y x width.
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) {
      rows[y] = image.indices.data() + std::size_t(y) * header.width;
    }
    if (readIndexRows(png, info, rows.data())) {
      readPalettePixels(png, info, image);
    } else {
      problem = "damaged PNG file: " + std::string(fault.message);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  // The file is closed here since readColourImage opens the path afresh; for a PNG without a
  // palette, the first pass served just to check the header and size.
  file.reset();
  if (!problem.empty()) fail(kind, problem);
  if (!image.indexed) readColourImage(path, image);
  return image;
}

// Unlike readPngImage it throws plain runtime_errors that name the path, and it keeps no RGBA
// pixels.
FrameSnapshot readIndexedPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error(systemError("cannot read", path));
  PngFault error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  IndexedPngHeader header;
  std::string fault;
  FrameSnapshot frame;
  if (!info || !decodeHeader(png, info, file, &header)) {
    fault = error.message;
  } else if (header.colorType != PNG_COLOR_TYPE_PALETTE || header.bitDepth != 8) {
    fault = "not an 8-bit palette PNG";
  } else {
    frame.width = static_cast<int>(header.width);
    frame.height = static_cast<int>(header.height);
    // A PLTE may hold fewer than 256 colours; the remaining entries of frame.palette are left as
    // FrameSnapshot set them up.
    for (int i = 0; i < header.paletteSize && i < 256; ++i) {
      frame.palette[i] = Rgb6{static_cast<std::uint8_t>(vgaLevelOf(header.palette[i].red)),
                              static_cast<std::uint8_t>(vgaLevelOf(header.palette[i].green)),
                              static_cast<std::uint8_t>(vgaLevelOf(header.palette[i].blue))};
    }
    frame.pixels.resize(std::size_t(header.width) * header.height);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = frame.pixels.data() + std::size_t(y) * header.width;
    if (!decodeRows(png, info, rows.data())) fault = error.message;
  }
  // The palette has been copied by now, so the structs that own it can go; both releases come
  // before the throw, as neither is automatic.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (!fault.empty()) throw std::runtime_error("cannot read " + path + ": " + fault);
  // The mode is inferred from the size alone; a frame of another size keeps the mode it was
  // created with.
  if (frame.width == 320 && frame.height == 200) frame.mode = ScreenMode::Vga13;
  if (frame.width == 640 && frame.height == 480) frame.mode = ScreenMode::Vga12;
  return frame;
}
