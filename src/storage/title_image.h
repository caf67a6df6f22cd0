// The title picture: an image held in 16-bit integers (width x 8, height,
// then two pixel bytes per element, low byte first), read from a data file
// of n followed by elements 0..n, and copied onto the 320x200 screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "device/data_file.h"
#include "device/display.h"

using ImageArray = std::vector<std::int16_t>;

// What the first two elements of an image array say: the width (element 0
// holds it in bits) and the height, and whether the array is long enough
// for that many pixels, two to an element.
enum class ImageHeaderFault { None, NoHeader, NoPixels, TooShort };
struct ImageHeader {
  int width = 0;
  int height = 0;
  ImageHeaderFault fault = ImageHeaderFault::None;
};
ImageHeader imageHeaderOf(const ImageArray& image);

// Copies count bytes of the pixel stream (element 2 on, low byte first),
// starting at byte offset; the array must hold them (imageHeaderOf).
void unpackPixels(const ImageArray& image, std::size_t offset, std::size_t count, std::uint8_t* out);

ImageArray loadTitleImage(DataFile& file, std::string_view path);

// Copies the image with its top-left corner at (x, y), replacing what is
// there; an image that does not lie wholly on the screen stops the program.
void putImage(Display& display, double x, double y, const ImageArray& image);
