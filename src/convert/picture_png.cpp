#include "convert/picture_png.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "convert/default_palette_png.h"
#include "convert/host_data_file.h"
#include "convert/screen_fit.h"
#include "device/number_text.h"
#include "device/rounding.h"
#include "storage/canvas_frame.h"
#include "storage/picture_file.h"
#include "storage/picture_walk.h"

namespace fs = std::filesystem;

namespace {

constexpr float kMaxBound = 1e6f;
// The inside of the canvas frame.
constexpr int kCanvasLeft = kCanvasFrame.left + 1;
constexpr int kCanvasTop = kCanvasFrame.top + 1;
constexpr int kCanvasWidth = kCanvasFrame.right - kCanvasFrame.left - 1;
constexpr int kCanvasHeight = kCanvasFrame.bottom - kCanvasFrame.top - 1;


long long floorHalf(long long v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

// The picture read in one pass, its values put into the image as they
// come. The faults are told in the order of their weight: the bytes, the
// count of numbers, the reader, the bounds, the first value out of range.
PictureImage readPictureImage(const fs::path& in) {
  std::optional<PictureValues> picture;
  std::string fault;  // of the bounds or of a value, told after the bytes' faults
  CheckedRead read = readCheckedDataFile(in, [&](DataFile& file, std::string_view name) {
    readPictureValues(
        file, name,
        [&](const SaveBox& box) {
          try {
            picture.emplace(box);
          } catch (const std::runtime_error& e) {
            fault = e.what();
          }
        },
        [&](float, float, float value) {
          if (!picture || !fault.empty()) return;
          try {
            picture->take(value);
          } catch (const std::runtime_error& e) {
            fault = e.what();
          }
        });
  });
  if (!read.lines.problem.empty()) refuse("not a picture file: " + read.lines.problem);
  if (read.lines.count < 5) {
    refuse("not a picture file: it holds " + std::to_string(read.lines.count) +
           " numbers, fewer than four bounds and one pixel");
  }
  if (read.stop) refuse("not a picture file: " + std::string(errorMessage(read.stop->code)));
  if (!fault.empty()) refuse(fault);
  return picture->finish();
}

InteriorSize interiorOf(const SaveBox& box) {
  for (float bound : {box.minX, box.maxX, box.minY, box.maxY}) {
    if (!(std::fabs(bound) <= kMaxBound)) refuse("not a picture file: its bounds lie beyond a million");
  }
  // The walk's columns: its steps until the row changes (within a million a
  // float step always changes it). Its rows: from the first pixel's on.
  PictureWalk columnWalk(box);
  columnWalk.step();
  const float firstRow = columnWalk.y();
  long long columns = 0;
  do {
    ++columns;
    columnWalk.step();
  } while (columnWalk.y() == firstRow);
  PictureWalk rowWalk(box);
  rowWalk.step();
  long long rows = 0;
  for (; !rowWalk.pastLastRow(); rowWalk.nextRow()) ++rows;
  if (rows == 0) refuse("not a picture file: its bounds leave no pixel inside");
  if (columns * rows > static_cast<long long>(kMaxPngPixels)) {
    refuse("too large: " + sizeText(columns, rows) + " pixels");
  }
  return InteriorSize{static_cast<int>(columns), static_cast<int>(rows)};
}

std::uint8_t colourOfValue(float value) {
  int colour = roundToInt(value);
  if (colour < -32768 || colour > 32767) {
    std::string text = numberText(value);
    refuse("the pixel value " + text.substr(text.find_first_not_of(' ')) + " does not fit 16 bits");
  }
  return colour == -1 ? 0 : static_cast<std::uint8_t>(colour & 255);
}

PictureValues::PictureValues(const SaveBox& box) {
  InteriorSize size = interiorOf(box);
  picture_.box = box;
  picture_.image = IndexedImage{size.width, size.height,
                                std::vector<std::uint8_t>(static_cast<std::size_t>(size.width) *
                                                          static_cast<std::size_t>(size.height))};
}

// The writer walks the same number of values in every row, so a value's
// place follows from its index.
void PictureValues::take(float value) {
  if (taken_ < picture_.image.pixels.size()) {
    picture_.image.pixels[taken_] = colourOfValue(value);
  } else {
    ++picture_.extra;
  }
  ++taken_;
}

PictureImage PictureValues::finish() {
  const std::size_t count = picture_.image.pixels.size();
  picture_.missing = count - std::min(count, taken_);
  return std::move(picture_);
}

PictureImage pictureImageOf(const SaveBox& box, const std::vector<float>& values) {
  PictureValues picture(box);
  for (float value : values) picture.take(value);
  return picture.finish();
}

SaveBox boundsAt(Point at, int width, int height) {
  long long minX = at.x - 1LL;
  long long maxX = at.x + static_cast<long long>(width);
  long long minY = at.y - 1LL;
  long long maxY = at.y + static_cast<long long>(height);
  if (minX < -32768 || maxX > 32767 || minY < -32768 || maxY > 32767) {
    refuse("too large for 16-bit bounds: " + sizeText(width, height) + " pixels at (" +
           std::to_string(at.x) + ", " + std::to_string(at.y) + ") need x " + std::to_string(minX) +
           ".." + std::to_string(maxX) + ", y " + std::to_string(minY) + ".." + std::to_string(maxY));
  }
  return SaveBox{static_cast<float>(minX), static_cast<float>(maxX), static_cast<float>(minY),
                 static_cast<float>(maxY)};
}

Point centredOnCanvas(int width, int height) {
  long long x = kCanvasLeft + floorHalf(kCanvasWidth - static_cast<long long>(width));
  long long y = kCanvasTop + floorHalf(kCanvasHeight - static_cast<long long>(height));
  if (width <= kScreenWidth) x = std::clamp<long long>(x, 0, kScreenWidth - width);
  if (height <= kScreenHeight) y = std::clamp<long long>(y, 0, kScreenHeight - height);
  return Point{static_cast<int>(x), static_cast<int>(y)};
}

std::string placementNote(Point at, int width, int height) {
  long long right = static_cast<long long>(at.x) + width;
  long long bottom = static_cast<long long>(at.y) + height;
  std::string where = sizeText(width, height) + " pixels at (" + std::to_string(at.x) + ", " +
                      std::to_string(at.y) + ")";
  std::string screen = sizeText(kScreenWidth, kScreenHeight) + " screen";
  if (right <= 0 || bottom <= 0 || at.x >= kScreenWidth || at.y >= kScreenHeight) {
    return where + " lie wholly off the " + screen + ": the program's Load draws none of it";
  }
  if (width > kScreenWidth || height > kScreenHeight) {
    return sizeText(width, height) + " pixels are larger than the " + screen +
           ": the program's Load draws only the part on it (--fit scales it down)";
  }
  if (at.x < 0 || at.y < 0 || right > kScreenWidth || bottom > kScreenHeight) {
    return where + " lie partly off the " + screen + ": the program's Load draws only the part on it";
  }
  return "";
}

void writePictureImage(DataFile& file, std::string_view name, const IndexedImage& image,
                       Point at) {
  SaveBox box = boundsAt(at, image.width, image.height);
  writePictureFile(file, name, box, [&](float x, float y) {
    auto column = static_cast<std::size_t>(static_cast<int>(x) - at.x);
    auto row = static_cast<std::size_t>(static_cast<int>(y) - at.y);
    return static_cast<float>(image.pixels[row * static_cast<std::size_t>(image.width) + column]);
  });
}

std::vector<FileNote> pictureToPng(const fs::path& in, const fs::path& out, Scale scale,
                                   Existing existing) {
  std::vector<FileNote> notes;
  PictureImage picture = onFile(in, [&] { return readPictureImage(in); });
  if (picture.missing > 0) {
    notes.push_back({in.string(), "the file ends " + counted(picture.missing, "pixel value") +
                                      " short of its interior, shown as colour 0"});
  }
  if (picture.extra > 0) {
    notes.push_back({in.string(), counted(picture.extra, "value") +
                                      " beyond the interior left out (the program draws them in the "
                                      "rows below)"});
  }
  onFile(in, [&] { requireScaledSize(picture.image, scale.x, scale.y); });
  onFile(out, [&] { writeDefaultPalettePng(out, picture.image, existing, scale.x, scale.y); });
  return notes;
}

std::vector<FileNote> pngToPicture(const fs::path& in, const fs::path& out, const PictureImport& import) {
  MappedImage mapped = onFile(in, [&] {
    requireInputFile(in);
    PngImage png = readPngImage(in.string());
    if (import.fit) {
      ImageSize size = fittedSize(png.width, png.height);
      if (size.width != png.width || size.height != png.height) png = resampled(png, size);
    }
    return mapColours(png, import.colours);
  });
  std::vector<FileNote> notes;
  if (mapped.remapped > 0) {
    notes.push_back({in.string(), counted(mapped.remapped, "pixel") +
                                      " of colours that are not allowed drawn in the nearest allowed colour"});
  }
  for (FileNote& note : imageToPicture(mapped.image, out, import.at, in, import.existing)) {
    notes.push_back(std::move(note));
  }
  return notes;
}

std::vector<FileNote> imageToPicture(const IndexedImage& image, const fs::path& out, std::optional<Point> at,
                                     const fs::path& in, Existing existing) {
  std::vector<FileNote> notes;
  Point place = at ? *at : centredOnCanvas(image.width, image.height);
  onFile(in, [&] { boundsAt(place, image.width, image.height); });
  std::string placement = placementNote(place, image.width, image.height);
  if (!placement.empty()) notes.push_back({in.string(), placement});
  onFile(out, [&] {
    writeHostDataFile(
        out, [&](DataFile& file, std::string_view name) { writePictureImage(file, name, image, place); },
        existing);
  });
  if (!isStandardStream(out) && !loadableName(out.filename().string())) {
    notes.push_back({out.string(),
                     "the program's Load opens only names of up to 8 characters with the extension .PIC"});
  }
  return notes;
}
