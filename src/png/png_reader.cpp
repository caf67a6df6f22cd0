/*
 * Decodes PNG files through libpng one row at a time, and builds whole images and 8-bit palette
 * frames from those rows. The PngRows constructor checks the signature, reads the header, sets the
 * transforms and, for an interlaced file, decodes everything; next() then hands out rows and
 * finish() takes what is left. libpng reports an error by a long jump, so the decoding calls sit
 * in small helpers that arm their own setjmp and return false or 0. Their callers turn that into a
 * PngReadError with the message kept in fault_.
 */
#include "png/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "png/png_errors.h"

namespace {

constexpr std::size_t kSignatureSize = 8;

struct PngHeader {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
};

// The jump buffer is valid only while the function that called setjmp is running, so each helper
// arms it anew. A jump skips destructors, so the helpers hold no objects that need one.
bool readHeader(png_structp png, png_infop info, std::FILE* file, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // openPng has already consumed these eight bytes; without this call libpng would look for the
  // signature in the bytes after them and refuse the file.
  png_set_sig_bytes(png, kSignatureSize);
  png_read_info(png, info);
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth,
               &header->colourType, nullptr, nullptr, nullptr);
  return true;
}

// One byte per index whatever the bit depth. Returns the number of passes.
int setIndexTransforms(png_structp png, png_infop info) {
  // 0 can stand for failure because png_set_interlace_handling gives at least 1: 1 for a plain
  // image, 7 for an interlaced one.
  if (setjmp(png_jmpbuf(png))) return 0;
  png_set_packing(png);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return passes;
}

// The transforms libpng's simplified reading sets for 8-bit RGBA (sRGB,
// 16-bit files without gamma taken as linear), so that reading by rows
// gives the very same pixels. Returns the number of passes.
int setColourTransforms(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return 0;
  png_set_benign_errors(png, 1);
  const png_byte colourType = png_get_color_type(png, info);
  const bool wide = png_get_bit_depth(png, info) == 16;
  int transparent = 0;
  if (png_get_tRNS(png, info, nullptr, &transparent, nullptr) == 0) transparent = 0;
  // png_set_expand turns tRNS into an alpha channel, so the opaque filler below is added only when
  // neither source of alpha exists. Either way a pixel comes to four bytes.
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparent > 0;
  png_set_expand(png);
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  // The first alpha mode call supplies the gamma assumed for a file that states none; the second,
  // below, changes only the output to sRGB. In the other order a 16-bit file without gamma would
  // not be taken as linear.
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, wide ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
  if (wide) png_set_scale_16(png);
  if (!alpha) png_set_add_alpha(png, 255, PNG_FILLER_AFTER);
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  // Chunks after the image data that the simplified reading skips.
  static const png_byte kUsedChunks[] = {98,  75, 71, 68, 0, 99,  72, 82, 77, 0, 103, 65, 77, 65, 0,
                                         105, 67, 67, 80, 0, 115, 66, 73, 84, 0, 115, 82, 71, 66, 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // This must follow the call that drops chunks, as it makes exceptions to it. The count is in
  // entries of five bytes: 30 / 5 = 6.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kUsedChunks, sizeof kUsedChunks / 5);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return passes;
}

bool readRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

// Each pass goes over all rows and fills in more pixels of the same buffer, so the rows must keep
// their contents from one pass to the next.
bool readInterlaced(png_structp png, int passes, png_bytep pixels, std::size_t rowBytes, png_uint_32 height) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + y * rowBytes, nullptr);
  }
  return true;
}

// Reads on from the last row to the end of the file, so all rows must have been read first. The
// null info discards what the chunks there hold.
bool readEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, nullptr);
  return true;
}

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

std::size_t pixelBytesOf(bool indexed) { return indexed ? 1 : 4; }

[[noreturn]] void fail(const std::string& message) { throw PngReadError(message); }

// Returns the file standing just after the signature, which readHeader relies on. The handle
// closes the file if a check throws.
FileHandle openPng(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    int err = errno;
    if (err == ENOENT) fail("File not found");
    fail(std::strerror(err));
  }
  png_byte signature[kSignatureSize];
  std::size_t got = std::fread(signature, 1, kSignatureSize, file.get());
  // A short read has two meanings: a failing device gives the system's message, while a file of,
  // say, five bytes is simply not a PNG.
  if (got < kSignatureSize && std::ferror(file.get())) {
    fail(std::strerror(errno));
  }
  if (got < kSignatureSize || png_sig_cmp(signature, 0, kSignatureSize) != 0) {
    fail("not a PNG file");
  }
  return file;
}

}  // namespace

// The simplified reading keeps 63 characters of libpng's message.
constexpr std::size_t kColourMessageMax = 63;

PngRows::PngRows(const std::string& path) : fault_(std::make_unique<PngFault>()) {
  FileHandle file = openPng(path);
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, fault_.get(), onPngError, onPngWarning);
  info_ = png_ ? png_create_info_struct(png_) : nullptr;
  // From here file_ is a plain pointer. The destructor does not run when a constructor throws, so
  // the failure paths below release libpng's structs and the file themselves.
  file_ = file.release();
  PngHeader header;
  std::string problem;
  int passes = 0;
  if (!info_ || !readHeader(png_, info_, file_, &header)) {
    problem = "damaged PNG file: " + std::string(fault_->message);
  } else if (static_cast<double>(header.width) * header.height > kMaxPngPixels) {
    // The product is taken in double, so two 32-bit sides cannot wrap around. 8192 x 8192 is
    // exactly the limit and passes; 8193 x 8192 is refused.
    problem = "too large (" + std::to_string(header.width) + " x " + std::to_string(header.height) +
              " pixels)";
  } else {
    width_ = static_cast<int>(header.width);
    height_ = static_cast<int>(header.height);
    bitDepth_ = header.bitDepth;
    indexed_ = header.colourType == PNG_COLOR_TYPE_PALETTE;
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    // The byte limit of 25165824 allows that many pixels in a palette PNG, but 6291456 in any
    // other kind.
    const std::size_t interlacedMax = kMaxInterlacedBytes / pixelBytesOf(indexed_);
    if (interlaced_ && std::size_t(header.width) * header.height > interlacedMax) {
      problem = "too large for an interlaced PNG (" + std::to_string(header.width) + " x " +
                std::to_string(header.height) + " pixels, at most " + std::to_string(interlacedMax) +
                " of this kind): save it without interlacing";
    } else {
      passes = indexed_ ? setIndexTransforms(png_, info_) : setColourTransforms(png_, info_);
      if (passes == 0) problem = "damaged PNG file: " + std::string(fault_->message);
    }
  }
  if (!problem.empty()) {
    png_destroy_read_struct(&png_, &info_, nullptr);
    std::fclose(file_);
    fail(problem);
  }
  if (indexed_) {
    png_colorp plte = nullptr;
    int plteSize = 0;
    if (png_get_PLTE(png_, info_, &plte, &plteSize) == 0) plteSize = 0;
    // The entries are copied because plte points into memory that libpng frees with its structs.
    for (int i = 0; i < plteSize; ++i) palette_.push_back(PngColour{plte[i].red, plte[i].green, plte[i].blue});
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png_, info_, &alpha, &alphaCount, nullptr) == 0) alphaCount = 0;
    // tRNS may have fewer entries than the PLTE; indicesToRgba takes the remaining ones as opaque.
    opacity_.assign(alpha, alpha + alphaCount);
  }
  rowBytes_ = std::size_t(header.width) * pixelBytesOf(indexed_);
  pixels_.resize(interlaced_ ? rowBytes_ * header.height : rowBytes_);
  if (interlaced_ && !readInterlaced(png_, passes, pixels_.data(), rowBytes_, header.height)) {
    failDecoding();
  }
}

PngRows::~PngRows() {
  png_destroy_read_struct(&png_, &info_, nullptr);
  if (file_) std::fclose(file_);
}

// Leaves png_, info_ and file_ null, so that when the exception comes out of next() or finish()
// the destructor releases nothing twice.
void PngRows::failDecoding() {
  std::string message = fault_->message;
  if (!indexed_) message.resize(std::min(message.size(), kColourMessageMax));
  png_destroy_read_struct(&png_, &info_, nullptr);
  std::fclose(std::exchange(file_, nullptr));
  fail("damaged PNG file: " + message);
}

// Call at most height_ times. Rows of an interlaced image come from the finished buffer; otherwise
// each call decodes over the one row held.
const std::uint8_t* PngRows::next() {
  const int y = taken_++;
  if (interlaced_) return pixels_.data() + std::size_t(y) * rowBytes_;
  if (!readRow(png_, pixels_.data())) failDecoding();
  return pixels_.data();
}

void PngRows::indicesToRgba(const std::uint8_t* indices, std::uint8_t* rgba) const {
  const auto entries = static_cast<int>(palette_.size());
  const auto opaque = static_cast<int>(opacity_.size());
  for (int x = 0; x < width_; ++x, rgba += 4) {
    const int index = indices[x];
    // libpng refuses indices beyond the PLTE only in some versions.
    const PngColour colour = index < entries ? palette_[std::size_t(index)] : PngColour{};
    rgba[0] = colour.r;
    rgba[1] = colour.g;
    rgba[2] = colour.b;
    // With two opacity entries and four colours, index 1 takes its opacity from tRNS and index 3
    // gets 255.
    rgba[3] = index < opaque ? opacity_[std::size_t(index)] : 255;
  }
}

// A second call does nothing. For an interlaced image the loop only advances the count, as its
// rows were decoded by the constructor.
void PngRows::finish() {
  if (finished_) return;
  while (taken_ < height_) next();
  if (indexed_ && !readEnd(png_)) failDecoding();
  finished_ = true;
}

PngImage readPngImage(const std::string& path) {
  PngRows rows(path);
  PngImage image;
  image.width = rows.width();
  image.height = rows.height();
  image.indexed = rows.indexed();
  image.palette = rows.palette();
  const std::size_t count = std::size_t(image.width) * image.height;
  // Rows are copied straight into whichever array matches their form; for a palette PNG the RGBA
  // is worked out afterwards from the kept indices.
  std::vector<std::uint8_t>& kept = image.indexed ? image.indices : image.rgba;
  const std::size_t rowBytes = std::size_t(image.width) * pixelBytesOf(image.indexed);
  kept.resize(count * pixelBytesOf(image.indexed));
  for (int y = 0; y < image.height; ++y) std::memcpy(kept.data() + y * rowBytes, rows.next(), rowBytes);
  rows.finish();
  if (image.indexed) {
    image.rgba.resize(count * 4);
    for (int y = 0; y < image.height; ++y) {
      rows.indicesToRgba(image.indices.data() + y * rowBytes, image.rgba.data() + std::size_t(y) * image.width * 4);
    }
  }
  return image;
}

// Adding 127, half of 255, rounds to the nearest level: 2 gives 253 / 255 = 0, 3 gives 316 / 255 =
// 1, and 255 gives 63.
int vgaLevelOf(int pngLevel) { return (pngLevel * 63 + 127) / 255; }

FrameSnapshot readIndexedPng(const std::string& path) {
  try {
    PngRows rows(path);
    // bitDepth() is the file's own, so a 4-bit palette PNG is refused although its rows also come
    // as bytes.
    if (!rows.indexed() || rows.bitDepth() != 8) throw std::runtime_error("not an 8-bit palette PNG");
    FrameSnapshot frame;
    frame.width = rows.width();
    frame.height = rows.height();
    const std::vector<PngColour>& plte = rows.palette();
    for (std::size_t i = 0; i < plte.size() && i < frame.palette.size(); ++i) {
      frame.palette[i] = Rgb6{static_cast<std::uint8_t>(vgaLevelOf(plte[i].r)),
                              static_cast<std::uint8_t>(vgaLevelOf(plte[i].g)),
                              static_cast<std::uint8_t>(vgaLevelOf(plte[i].b))};
    }
    const std::size_t width = static_cast<std::size_t>(frame.width);
    frame.pixels.resize(width * static_cast<std::size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) std::memcpy(frame.pixels.data() + y * width, rows.next(), width);
    rows.finish();
    if (frame.width == kScreenWidth && frame.height == kScreenHeight) frame.mode = ScreenMode::Vga13;
    if (frame.width == kListingWidth && frame.height == kListingHeight) frame.mode = ScreenMode::Vga12;
    return frame;
  } catch (const std::runtime_error& e) {
    // PngReadError is a runtime_error too, so faults from PngRows and the refusal above both get
    // the path put in front here.
    throw std::runtime_error("cannot read " + path + ": " + e.what());
  }
}
