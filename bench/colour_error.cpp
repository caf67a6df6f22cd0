// The mean colour error of a conversion: the distance in 8-bit RGB between
// each pixel of the input and of the output (any kinds of PNG of one size),
// averaged over the pixels.
//
//   colour_error IN.png OUT.png
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Pixels {
  png_uint_32 width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

bool readRgb(const char* path, Pixels& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "colour_error: %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "colour_error: %s: %s\n", path, image.message);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: colour_error IN.png OUT.png\n");
    return 2;
  }
  Pixels in, out;
  if (!readRgb(argv[1], in) || !readRgb(argv[2], out)) return 1;
  if (in.width != out.width || in.height != out.height) {
    std::fprintf(stderr, "colour_error: the images differ in size\n");
    return 1;
  }
  double total = 0;
  for (std::size_t i = 0; i < in.rgb.size(); i += 3) {
    double squares = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      double d = static_cast<double>(in.rgb[i + c]) - out.rgb[i + c];
      squares += d * d;
    }
    total += std::sqrt(squares);
  }
  std::printf("%.3f\n", total / (static_cast<double>(in.rgb.size()) / 3));
  return 0;
}
