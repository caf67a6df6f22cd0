// Writes a photo-like 8-bit RGB PNG for the converter's benchmarks: smooth
// gradients of every channel plus fine noise, the same bytes every run.
//
//   photo_png SIDE OUT.png
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A hash of the pixel and channel, even over -16..15: the noise.
int noiseAt(std::uint32_t x, std::uint32_t y, std::uint32_t channel) {
  std::uint64_t h = (std::uint64_t{y} << 34) ^ (std::uint64_t{x} << 2) ^ channel;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  h ^= h >> 31;
  return static_cast<int>(h & 31) - 16;
}

std::uint8_t levelAt(int side, int x, int y, int channel) {
  const double u = static_cast<double>(x) / side, v = static_cast<double>(y) / side;
  const double waves[3] = {std::sin(3.1 * u + 1.7 * v), std::sin(2.3 * v - 1.3 * u + 2.0),
                           std::cos(4.2 * u * v + 1.1 * u)};
  int level = static_cast<int>(std::lround(128 + 110 * waves[channel])) + noiseAt(x, y, channel);
  return static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: photo_png SIDE OUT.png\n");
    return 2;
  }
  const int side = std::atoi(argv[1]);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c)
        pixels[(static_cast<std::size_t>(y) * side + x) * 3 + c] = levelAt(side, x, y, c);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, argv[2], 0, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "photo_png: %s\n", image.message);
    return 1;
  }
  return 0;
}
