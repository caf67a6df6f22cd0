/*
 * Packs pixel bytes into the 16-bit array form of a title image, writes such an array to a data
 * file, and unpacks it again. packImage and unpackImage mirror each other around the two header
 * elements; writeTitleImage stores whatever elements it is given.
 */
#include "storage/title_image_writer.h"

#include <cstddef>

#include "storage/error_sites.h"

namespace site = storage::site;

void writeTitleImage(DataFile& file, std::string_view path, const ImageArray& image) {
  // The file starts with the highest index, not the size: 32768 elements give 32767, the largest
  // 16-bit value, and an empty array would give -1.
  if (image.empty() || image.size() > 32768) stopWithError(error::Overflow, site::kTitleWriteSize);
  file.openForWriting(path, site::kTitleWriteOpen);
  file.writeInt16(static_cast<std::int16_t>(image.size() - 1), site::kTitleWriteCount);
  for (std::int16_t element : image) file.writeInt16(element, site::kTitleWriteElement);
  file.closeFile(site::kTitleWriteClose);
}

bool fitsImageArray(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxImageWidth &&
         static_cast<long long>(width) * height <= kMaxImagePixels;
}

ImageArray packImage(int width, int height, std::span<const std::uint8_t> pixels) {
  if (!fitsImageArray(width, height)) stopWithError(error::Overflow, site::kPackSize);
  std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixels.size() != count) stopWithError(error::IllegalFunctionCall, site::kPackPixelCount);
  // The pixel part is rounded up: three pixels take two elements, the last high byte staying 0.
  ImageArray image(2 + (count + 1) / 2, 0);
  image[0] = static_cast<std::int16_t>(width * 8);
  image[1] = static_cast<std::int16_t>(height);
  for (std::size_t i = 0; i < count; ++i) {
    // The bits are combined unsigned: pixels 1 and 200 make 51201, stored as -14335.
    auto element = static_cast<std::uint16_t>(image[2 + i / 2]);
    element |= static_cast<std::uint16_t>(i % 2 == 0 ? pixels[i] : pixels[i] << 8);
    image[2 + i / 2] = static_cast<std::int16_t>(element);
  }
  return image;
}

UnpackedImage unpackImage(const ImageArray& image) {
  ImageHeader header = imageHeaderOf(image);
  if (header.fault != ImageHeaderFault::None) {
    stopWithError(error::IllegalFunctionCall, site::kUnpackRefused);
  }
  UnpackedImage result;
  result.width = header.width;
  result.height = header.height;
  std::size_t count =
      static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height);
  result.pixels.resize(count);
  unpackPixels(image, 0, count, result.pixels.data());
  return result;
}
