#include "convert/default_palette_png.h"

#include <unordered_map>

#include "convert/host_data_file.h"
#include "convert/indexed_png_writer.h"
#include "device/palette.h"

namespace fs = std::filesystem;

const std::array<PngColour, 256>& defaultPngColours() {
  static const std::array<PngColour, 256> colours = [] {
    std::array<PngColour, 256> result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
      const Rgb6& level = defaultPalette()[i];
      result[i] = PngColour{static_cast<std::uint8_t>(eightBitLevel(level.r)),
                            static_cast<std::uint8_t>(eightBitLevel(level.g)),
                            static_cast<std::uint8_t>(eightBitLevel(level.b))};
    }
    return result;
  }();
  return colours;
}

int nearestDefaultColour(PngColour colour) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const PngColour& entry = defaultPngColours()[static_cast<std::size_t>(i)];
    int dr = entry.r - colour.r;
    int dg = entry.g - colour.g;
    int db = entry.b - colour.b;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

bool hasDefaultPalette(const PngImage& png) {
  if (!png.indexed || png.palette.empty() || png.palette.size() > 256) return false;
  for (std::size_t i = 0; i < png.palette.size(); ++i) {
    const PngColour& a = png.palette[i];
    const PngColour& b = defaultPngColours()[i];
    if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
  }
  return true;
}

IndexedImage defaultColoursOf(const PngImage& png) {
  IndexedImage image{png.width, png.height, {}};
  if (hasDefaultPalette(png)) {
    image.pixels = png.indices;
    return image;
  }
  std::size_t count = static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height);
  image.pixels.resize(count);
  std::unordered_map<std::uint32_t, std::uint8_t> nearest;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &png.rgba[4 * i];
    if (p[3] == 0) continue;
    std::uint32_t key = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    auto [entry, added] = nearest.try_emplace(key, 0);
    if (added) entry->second = static_cast<std::uint8_t>(nearestDefaultColour({p[0], p[1], p[2]}));
    image.pixels[i] = entry->second;
  }
  return image;
}

IndexedImage readDefaultColours(const fs::path& path) {
  requireInputFile(path);
  return defaultColoursOf(readPngImage(path.string()));
}

IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY) {
  long long width = static_cast<long long>(image.width) * scaleX;
  long long height = static_cast<long long>(image.height) * scaleY;
  if (width * height > static_cast<long long>(kMaxPngPixels)) {
    refuse("too large when scaled: " + sizeText(width, height) + " pixels");
  }
  IndexedImage result{static_cast<int>(width), static_cast<int>(height), {}};
  result.pixels.reserve(static_cast<std::size_t>(width * height));
  for (int y = 0; y < image.height; ++y) {
    auto source = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
    std::vector<std::uint8_t> row;
    row.reserve(static_cast<std::size_t>(width));
    for (int x = 0; x < image.width; ++x) row.insert(row.end(), scaleX, source[x]);
    for (int i = 0; i < scaleY; ++i) result.pixels.insert(result.pixels.end(), row.begin(), row.end());
  }
  return result;
}

void writeDefaultPalettePng(const fs::path& path, const IndexedImage& image) {
  FrameSnapshot frame;
  frame.width = image.width;
  frame.height = image.height;
  frame.pixels = image.pixels;
  frame.palette = defaultPalette();
  std::error_code ec;
  if (!fs::is_directory(folderOf(path), ec)) refuse(std::string(errorMessage(error::PathNotFound)));
  if (fs::is_directory(path, ec)) refuse("is a folder, not a file");
  try {
    writeIndexedPng(path.string(), frame);
  } catch (const std::runtime_error& e) {
    // The writer's message names the file, which the caller names already.
    std::string message = e.what();
    std::string prefix = "cannot write " + path.string() + ": ";
    if (message.starts_with(prefix)) message = "cannot write: " + message.substr(prefix.size());
    refuse(message);
  }
}
