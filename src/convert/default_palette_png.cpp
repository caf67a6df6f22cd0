#include "convert/default_palette_png.h"

#include <algorithm>

#include "convert/floyd_steinberg.h"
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

int nearestDefaultColour(PngColour colour, const ColourSet& allowed) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    if (!allowed.test(static_cast<std::size_t>(i))) continue;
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

std::uint8_t NearestColours::operator()(PngColour colour) {
  std::uint32_t key = (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
  auto [entry, added] = known_.try_emplace(key, 0);
  if (added) entry->second = static_cast<std::uint8_t>(nearestDefaultColour(colour, allowed_));
  return entry->second;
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

MappedImage mapColours(const PngImage& png, const ColourMapping& mapping) {
  MappedImage result{IndexedImage{png.width, png.height, {}}, 0};
  std::vector<std::uint8_t>& pixels = result.image.pixels;
  NearestColours nearest(mapping.allowed);
  if (hasDefaultPalette(png)) {
    pixels = png.indices;
    if (mapping.allowed.all()) return result;
    for (std::uint8_t& pixel : pixels) {
      if (mapping.allowed.test(pixel)) continue;
      pixel = nearest(defaultPngColours()[pixel]);
      ++result.remapped;
    }
    return result;
  }
  std::uint8_t transparent = nearest(PngColour{});
  if (mapping.dither) {
    result.image = ditheredColours(png, nearest, transparent);
    return result;
  }
  std::size_t count = static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height);
  pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &png.rgba[4 * i];
    pixels[i] = p[3] == 0 ? transparent : nearest(PngColour{p[0], p[1], p[2]});
  }
  return result;
}

IndexedImage defaultColoursOf(const PngImage& png) { return mapColours(png, {}).image; }

IndexedImage readDefaultColours(const fs::path& path) {
  requireInputFile(path);
  return defaultColoursOf(readPngImage(path.string()));
}

void requireScaledSize(const IndexedImage& image, int scaleX, int scaleY) {
  long long width = static_cast<long long>(image.width) * scaleX;
  long long height = static_cast<long long>(image.height) * scaleY;
  if (width * height > static_cast<long long>(kMaxPngPixels)) {
    refuse("too large when scaled: " + sizeText(width, height) + " pixels");
  }
}

ScaledRows::ScaledRows(const IndexedImage& image, int scaleX, int scaleY)
    : image_(image), scaleX_(scaleX), scaleY_(scaleY),
      row_(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(scaleX)) {}

const std::uint8_t* ScaledRows::at(int y) {
  const int source = y / scaleY_;
  const std::uint8_t* pixels = image_.pixels.data() + static_cast<std::size_t>(source) * image_.width;
  if (scaleX_ == 1) return pixels;
  if (source != made_) {
    auto out = row_.begin();
    for (int x = 0; x < image_.width; ++x) out = std::fill_n(out, scaleX_, pixels[x]);
    made_ = source;
  }
  return row_.data();
}

IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY) {
  requireScaledSize(image, scaleX, scaleY);
  IndexedImage result{image.width * scaleX, image.height * scaleY, {}};
  result.pixels.reserve(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height));
  ScaledRows rows(image, scaleX, scaleY);
  for (int y = 0; y < result.height; ++y) {
    const std::uint8_t* row = rows.at(y);
    result.pixels.insert(result.pixels.end(), row, row + result.width);
  }
  return result;
}

void writeDefaultPalettePng(const fs::path& path, const IndexedImage& image, Existing existing,
                            int scaleX, int scaleY) {
  ScaledRows rows(image, scaleX, scaleY);
  writeOutputFile(path, existing, [&](const fs::path& file) {
    writeFileInPlace(file, [&](const fs::path& temporary) {
      try {
        writeIndexedPngRows(temporary.string(), image.width * scaleX, image.height * scaleY,
                            defaultPalette(), [&](int y) { return rows.at(y); });
      } catch (const std::runtime_error& e) {
        // The writer's message names the temporary file; the caller names the output.
        std::string message = e.what();
        std::string prefix = "cannot write " + temporary.string() + ": ";
        if (message.starts_with(prefix)) message = "cannot write: " + message.substr(prefix.size());
        refuse(message);
      }
    });
  });
}
