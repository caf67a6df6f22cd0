#include "storage/title_image.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

#include "device/rounding.h"
#include "storage/error_sites.h"

namespace {

namespace site = storage::site;

ImageArray makeArray(int highestIndex) {
  try {
    return ImageArray(static_cast<std::size_t>(highestIndex) + 1);
  } catch (const std::bad_alloc&) {
    stopWithError(error::OutOfMemory, site::kTitleArray);
  }
}

// Reads the elements into image. Kept out of its caller, which owns the
// array: it holds nothing to clean up, so the calls in its loop need no
// cleanup path on the way out of a stop (in the web page's build each such
// call is a round trip through the page's script).
[[gnu::noinline]] void readElements(DataFile& file, float n, int highestIndex, ImageArray& image) {
  // The loop runs while i < n; a fractional n just above N would ask for
  // element N + 1, which the array does not have, so reading ends at N.
  for (int i = 0;; ++i) {
    const double element = file.readNumber(NumberTarget::Int16, site::kTitleElement);
    image[static_cast<std::size_t>(i)] = toInt16(element, site::kTitleElementAsInt16);
    if (!(i < n) || i == highestIndex) break;
  }
}

}  // namespace

void unpackPixels(const ImageArray& image, std::size_t offset, std::size_t count, std::uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, reinterpret_cast<const std::uint8_t*>(image.data() + 2) + offset, count);
  } else {
    for (std::size_t i = 0; i < count; ++i, ++offset) {
      auto element = static_cast<std::uint16_t>(image[2 + offset / 2]);
      out[i] = static_cast<std::uint8_t>(offset % 2 == 0 ? element : element >> 8);
    }
  }
}

ImageHeader imageHeaderOf(const ImageArray& image) {
  if (image.size() < 2) return ImageHeader{0, 0, ImageHeaderFault::NoHeader};
  ImageHeader header{image[0] / 8, image[1], ImageHeaderFault::None};
  if (header.width < 1 || header.height < 1) {
    header.fault = ImageHeaderFault::NoPixels;
  } else {
    std::size_t bytes = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
    if (2 + (bytes + 1) / 2 > image.size()) header.fault = ImageHeaderFault::TooShort;
  }
  return header;
}

ImageArray loadTitleImage(DataFile& file, std::string_view path) {
  file.openForReading(path, site::kTitleOpen);
  auto n = static_cast<float>(file.readNumber(NumberTarget::Single, site::kTitleCount));
  int highestIndex = toInt16(n, site::kTitleCountAsInt16);
  if (highestIndex < 0) stopWithError(error::SubscriptOutOfRange, site::kTitleCountNegative);

  ImageArray image = makeArray(highestIndex);
  readElements(file, n, highestIndex, image);
  file.closeFile(site::kTitleClose);
  return image;
}

void putImage(Display& display, double x, double y, const ImageArray& image) {
  // An array shorter than its header claims is refused rather than drawn in
  // part, so nothing is ever read past its end.
  ImageHeader header = imageHeaderOf(image);
  if (display.mode() != ScreenMode::Vga13 || header.fault != ImageHeaderFault::None) {
    stopWithError(error::IllegalFunctionCall, site::kPutImageRefused);
  }
  int x0 = roundToInt(x);
  int y0 = roundToInt(y);
  int w = header.width;
  int h = header.height;
  bool onScreen = x0 >= 0 && y0 >= 0 && x0 + w - 1 < kScreenWidth && y0 + h - 1 < kScreenHeight;
  if (!onScreen) stopWithError(error::IllegalFunctionCall, site::kPutImageOffScreen);

  std::array<std::uint8_t, kScreenWidth> row{};
  for (int r = 0; r < h; ++r) {
    unpackPixels(image, static_cast<std::size_t>(r) * static_cast<std::size_t>(w), w, row.data());
    display.copyRow(x0, y0 + r, row.data(), w);
  }
}
