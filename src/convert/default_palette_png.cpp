/*
 * Maps PNG pixels to default-palette indices and writes index images out as PNG, enlarged if
 * asked. mapColours chooses one path for the whole image: a PNG whose own palette matches keeps
 * its indices, while the RGBA pixels of another are matched to allowed colours. ColourRows does
 * this a row at a time, with NearestColours remembering earlier searches. On the way out
 * writeDefaultPalettePng draws its rows from ScaledRows, so the enlarged image is not built in
 * memory first.
 */
#include "convert/default_palette_png.h"

#include <algorithm>

#include "convert/host_data_file.h"
#include "device/palette.h"
#include "png/indexed_png_writer.h"

namespace fs = std::filesystem;

const std::array<PngColour, 256>& defaultPngColours() {
  static const std::array<PngColour, 256> colours = eightBitPalette(defaultPalette());
  return colours;
}

int nearestDefaultColour(PngColour colour, const ColourSet& allowed) {
  int best = 0;
  // The largest squared distance is 3 * 255 * 255 = 195075, so the first allowed entry beats this
  // start value. On a tie the lower index stays, and an empty set gives 0.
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

NearestColours::NearestColours(const ColourSet& allowed)
    : allowed_(allowed), colours_(std::size_t{1} << kSlotBits, kNoColour), nearest_(colours_.size()) {}

std::uint8_t NearestColours::operator()(PngColour colour) {
  std::uint32_t key = (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
  // The product wraps at 32 bits and its top kSlotBits bits pick the slot, so slot stays below the
  // table's size. Colours that share a slot are told apart by the stored key: the later one
  // replaces the earlier, which costs a new search but gives no wrong index.
  std::size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
  if (colours_[slot] != key) {
    colours_[slot] = key;
    nearest_[slot] = static_cast<std::uint8_t>(nearestDefaultColour(colour, allowed_));
  }
  return nearest_[slot];
}

bool isDefaultPalette(const std::vector<PngColour>& palette) {
  // A shorter palette passes when it equals the start of the default one, since its indices then
  // mean the same colours. The upper bound keeps i inside the 256 default entries.
  if (palette.empty() || palette.size() > 256) return false;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const PngColour& a = palette[i];
    const PngColour& b = defaultPngColours()[i];
    if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
  }
  return true;
}

bool hasDefaultPalette(const PngImage& png) { return png.indexed && isDefaultPalette(png.palette); }

// transparent_ is found by calling nearest_, so nearest_ must be declared before it in the class:
// members are initialised in declaration order.
ColourRows::ColourRows(int width, bool keepIndices, const ColourMapping& mapping)
    : width_(width), keepIndices_(keepIndices), allowed_(mapping.allowed), nearest_(mapping.allowed),
      transparent_(nearest_(PngColour{})) {
  if (!keepIndices && mapping.dither) dither_.emplace(width);
}

void ColourRows::map(const std::uint8_t* row, std::uint8_t* indices) {
  if (keepIndices_) {
    std::copy_n(row, width_, indices);
    if (allowed_.all()) return;
    for (int x = 0; x < width_; ++x) {
      if (allowed_.test(indices[x])) continue;
      indices[x] = nearest_(defaultPngColours()[indices[x]]);
      // Counts pixels, not distinct colours.
      ++remapped_;
    }
    return;
  }
  // The ditherer carries error from one call to the next, so map must be given each row once, from
  // the top down.
  if (dither_) return dither_->mapRow(row, indices, nearest_, transparent_);
  for (int x = 0; x < width_; ++x) {
    const std::uint8_t* p = &row[4 * static_cast<std::size_t>(x)];
    // Only alpha 0 counts as transparent; a pixel with alpha 1 to 255 is matched by its colour
    // alone.
    indices[x] = p[3] == 0 ? transparent_ : nearest_(PngColour{p[0], p[1], p[2]});
  }
}

MappedImage mapColours(const PngImage& png, const ColourMapping& mapping) {
  const bool keep = hasDefaultPalette(png);
  ColourRows colours(png.width, keep, mapping);
  const std::size_t width = static_cast<std::size_t>(png.width);
  MappedImage result{IndexedImage{png.width, png.height, std::vector<std::uint8_t>(width * png.height)}, 0};
  for (std::size_t y = 0; y < static_cast<std::size_t>(png.height); ++y) {
    // keep must be the value ColourRows was built with: it decides whether map reads one byte per
    // pixel or four.
    const std::uint8_t* row = keep ? &png.indices[y * width] : &png.rgba[y * width * 4];
    colours.map(row, &result.image.pixels[y * width]);
  }
  result.remapped = colours.remapped();
  return result;
}

IndexedImage defaultColoursOf(const PngImage& png) { return mapColours(png, {}).image; }

void requireScaledSize(int width, int height, int scaleX, int scaleY) {
  // Widened before multiplying, as width * scaleX could overflow an int.
  long long scaledWidth = static_cast<long long>(width) * scaleX;
  long long scaledHeight = static_cast<long long>(height) * scaleY;
  if (scaledWidth * scaledHeight > static_cast<long long>(kMaxPngPixels)) {
    refuse("too large when scaled: " + sizeText(scaledWidth, scaledHeight) + " pixels");
  }
}

void widenRow(const std::uint8_t* row, int width, int scaleX, std::uint8_t* out) {
  for (int x = 0; x < width; ++x) out = std::fill_n(out, scaleX, row[x]);
}

ScaledRows::ScaledRows(const IndexedImage& image, int scaleX, int scaleY)
    : image_(image), scaleX_(scaleX), scaleY_(scaleY),
      row_(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(scaleX)) {}

// With scaleY 3, y of 0, 1 and 2 all give source row 0, which is widened once and handed out three
// times. The pointer may lead into row_, which the next source row overwrites, so a caller must
// use a row before asking for a later one.
const std::uint8_t* ScaledRows::at(int y) {
  const int source = y / scaleY_;
  const std::uint8_t* pixels = rowOf(image_, source);
  if (scaleX_ == 1) return pixels;
  if (source != made_) {
    widenRow(pixels, image_.width, scaleX_, row_.data());
    made_ = source;
  }
  return row_.data();
}

IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY) {
  requireScaledSize(image.width, image.height, scaleX, scaleY);
  ScaledRows rows(image, scaleX, scaleY);
  return imageOfRows(image.width * scaleX, image.height * scaleY, [&](int y) { return rows.at(y); });
}

void refuseWriting(const std::runtime_error& fault, const fs::path& temporary) {
  // The writer's message names the temporary file; the caller names the output.
  std::string message = fault.what();
  std::string prefix = "cannot write " + temporary.string() + ": ";
  // Only the file name is cut, and only from a message that starts as expected; another one is
  // passed on unchanged.
  if (message.starts_with(prefix)) message = "cannot write: " + message.substr(prefix.size());
  refuse(message);
}

void writeDefaultPalettePng(const fs::path& path, const IndexedImage& image, Existing existing,
                            int scaleX, int scaleY) {
  ScaledRows rows(image, scaleX, scaleY);
  writeOutputFile(path, existing, [&](const fs::path& file) {
    writeFileInPlace(file, [&](const fs::path& temporary) {
      try {
        writeIndexedPngRows(temporary.string(), image.width * scaleX, image.height * scaleY,
                            defaultPalette(), [&](int y) { return rows.at(y); }, "");
      } catch (const std::runtime_error& e) {
        refuseWriting(e, temporary);
      }
    });
  });
}
