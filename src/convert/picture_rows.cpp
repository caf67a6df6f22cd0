/*
 * Turns picture files into rows of colour indices and rows back into picture files. On reading,
 * the bounds fix the size through interiorOf, then PictureValues gathers the values into one
 * reused row buffer and hands out each row as it fills. On writing, a position gives the bounds,
 * and the pixels are fetched by row as the file writer asks for them. Faults are collected by rank
 * in a Faults object, while placement and naming problems only become notes.
 */
#include "convert/picture_rows.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "convert/host_data_file.h"
#include "device/number_text.h"
#include "device/rounding.h"
#include "png/png_image.h"
#include "storage/canvas_frame.h"
#include "storage/picture_file.h"
#include "storage/picture_walk.h"

namespace fs = std::filesystem;

namespace {

// Floats hold every whole number up to 16777216, so at this size adding 1 still changes a
// coordinate.
constexpr float kMaxBound = 1e6f;

// Rounds down for negative values as well: -5 gives -3, where plain division would give -2.
long long floorHalf(long long v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

// The faults of the bytes, of the count of numbers and of the reader are
// noted last, but they outrank those of the bounds and values, which are
// noted as they come.
PictureCounts readPictureRows(const fs::path& in, Faults& faults,
                              const std::function<void(ImageSize size)>& sized,
                              const PictureValues::Rows& rows) {
  std::optional<PictureValues> picture;
  CheckedRead read;
  const bool opened = faults.run(Rank::Input, in, [&] {
    read = readCheckedDataFile(in, [&](DataFile& file, std::string_view name) {
      readPictureValues(
          file, name,
          [&](const SaveBox& box) {
            // sized is told only of a size that was accepted. After refused bounds picture stays
            // empty and the values are skipped, but the file is still read on for faults that
            // outrank this one.
            if (faults.run(Rank::InputValues, in, [&] { picture.emplace(box, rows); })) sized(picture->size());
          },
          [&](float, float, float value) {
            if (picture) faults.run(Rank::InputValues, in, [&] { picture->take(value); });
          });
    });
  });
  if (!opened) return {};
  if (!read.lines.problem.empty()) faults.note(Rank::Input, in, "not a picture file: " + read.lines.problem);
  if (read.lines.count < 5) {
    faults.note(Rank::Input, in,
                "not a picture file: it holds " + std::to_string(read.lines.count) +
                    " numbers, fewer than four bounds and one pixel");
  }
  if (read.stop) faults.note(Rank::Input, in, "not a picture file: " + std::string(errorMessage(read.stop->code)));
  // finish() hands out rows of zeros for missing values, so it is left out when a fault is noted;
  // the counts are then zero. Rows completed earlier have already been handed out.
  return picture && !faults.any() ? picture->finish() : PictureCounts{};
}

namespace {

// Rows collected into a whole image.
struct ImageRows {
  IndexedImage image;
  // Has to run before the first add, which takes the row length from image.width.
  void size(ImageSize size) {
    image = IndexedImage{size.width, size.height, {}};
    image.pixels.reserve(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  }
  // Copies the row, since the caller reuses its buffer for the next one.
  void add(const std::uint8_t* row) { image.pixels.insert(image.pixels.end(), row, row + image.width); }
};

}  // namespace

PictureImage readPictureImage(const fs::path& in) {
  Faults faults;
  ImageRows rows;
  PictureCounts counts = readPictureRows(
      in, faults, [&](ImageSize size) { rows.size(size); }, [&](const std::uint8_t* row) { rows.add(row); });
  faults.report();
  return PictureImage{std::move(rows.image), counts};
}

ImageSize interiorOf(const SaveBox& box) {
  for (float bound : {box.minX, box.maxX, box.minY, box.maxY}) {
    // Written as a negated <= so that NaN, which fails every comparison, is refused along with the
    // infinities.
    if (!(std::fabs(bound) <= kMaxBound)) refuse("not a picture file: its bounds lie beyond a million");
  }
  // The walk's columns: its steps until the row changes (within a million a
  // float step always changes it). Its rows: from the first pixel's on.
  PictureWalk columnWalk(box);
  // The first step reaches the first pixel, whose row is the one to compare with. The loop counts
  // that pixel before stepping on, so there is at least one column.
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
  // Bounds within a million allow about two million columns and as many rows, a product of 4e12
  // that needs the 64-bit type.
  if (columns * rows > static_cast<long long>(kMaxPngPixels)) {
    refuse("too large: " + sizeText(columns, rows) + " pixels");
  }
  return ImageSize{static_cast<int>(columns), static_cast<int>(rows)};
}

std::uint8_t colourOfValue(float value) {
  int colour = roundToInt(value);
  if (colour < -32768 || colour > 32767) {
    std::string text = numberText(value);
    refuse("the pixel value " + text.substr(text.find_first_not_of(' ')) + " does not fit 16 bits");
  }
  // Other values keep their low byte: 300 gives 44 and -2 gives 254.
  return colour == -1 ? 0 : static_cast<std::uint8_t>(colour & 255);
}

// row_ takes its length from size_, so size_ must be declared before it in the class. Bounds that
// interiorOf refuses throw before a row is allocated.
PictureValues::PictureValues(const SaveBox& box, Rows rows)
    : size_(interiorOf(box)), rows_(std::move(rows)), row_(static_cast<std::size_t>(size_.width)) {}

// The writer walks the same number of values in every row, so a value's
// place follows from its index.
void PictureValues::take(float value) {
  const std::size_t width = row_.size();
  // With 4 columns and 3 rows, value 6 goes to column 2 of row 1, value 7 completes that row and
  // hands it out, and value 12 is beyond the interior. Values beyond it are not checked by
  // colourOfValue.
  if (taken_ < width * static_cast<std::size_t>(size_.height)) {
    row_[taken_ % width] = colourOfValue(value);
    if (taken_ % width == width - 1) rows_(row_.data());
  }
  // Counts the values beyond the interior too, which finish() needs for extra.
  ++taken_;
}

PictureCounts PictureValues::finish() {
  const std::size_t width = row_.size();
  const std::size_t count = width * static_cast<std::size_t>(size_.height);
  PictureCounts counts;
  if (taken_ >= count) {
    counts.extra = taken_ - count;
    return counts;
  }
  counts.missing = count - taken_;
  // With 4 columns, 3 rows and 6 values taken, 6 are missing: columns 2 and 3 of row 1 still hold
  // the row before and are cleared, then row 1 and an empty row 2 are handed out.
  std::fill(row_.begin() + static_cast<std::ptrdiff_t>(taken_ % width), row_.end(), 0);
  for (std::size_t row = taken_ / width; row < static_cast<std::size_t>(size_.height); ++row) {
    rows_(row_.data());
    std::fill(row_.begin(), row_.end(), 0);
  }
  return counts;
}

PictureImage pictureImageOf(const SaveBox& box, const std::vector<float>& values) {
  ImageRows rows;
  PictureValues picture(box, [&](const std::uint8_t* row) { rows.add(row); });
  // Must precede the first take, which may already complete a row.
  rows.size(picture.size());
  for (float value : values) picture.take(value);
  PictureCounts counts = picture.finish();
  return PictureImage{std::move(rows.image), counts};
}

SaveBox boundsAt(Point at, int width, int height) {
  // The bounds lie one pixel outside the picture on each side: 5 columns from x = 10 give 9 and 15
  // around pixels 10 to 14. The sums are 64-bit so that they cannot overflow before the check.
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
  const auto [left, top, canvasWidth, canvasHeight] = kCanvasInterior;
  long long x = left + floorHalf(canvasWidth - static_cast<long long>(width));
  long long y = top + floorHalf(canvasHeight - static_cast<long long>(height));
  // Moved only when the width fits the screen, which also keeps the clamp's upper limit from going
  // below 0. A wider picture stays centred and may start at a negative x.
  if (width <= kScreenWidth) x = std::clamp<long long>(x, 0, kScreenWidth - width);
  if (height <= kScreenHeight) y = std::clamp<long long>(y, 0, kScreenHeight - height);
  return Point{static_cast<int>(x), static_cast<int>(y)};
}

std::string placementNote(Point at, int width, int height) {
  // right and bottom are one past the last pixel, so a picture that ends exactly at the screen's
  // edge gets no note.
  long long right = static_cast<long long>(at.x) + width;
  long long bottom = static_cast<long long>(at.y) + height;
  std::string where = sizeText(width, height) + " pixels at (" + std::to_string(at.x) + ", " +
                      std::to_string(at.y) + ")";
  std::string screen = sizeText(kScreenWidth, kScreenHeight) + " screen";
  // The tests run from the gravest to the mildest, and only the first that holds is told.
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

void writePictureRows(DataFile& file, std::string_view name, int width, int height, Point at,
                      const std::function<const std::uint8_t*(int row)>& rowAt) {
  SaveBox box = boundsAt(at, width, height);
  // No row has this number, as rows count from 0, so the first pixel fetches its row.
  int current = -1;
  const std::uint8_t* pixels = nullptr;
  writePictureFile(file, name, box, [&](float x, float y) {
    const int row = static_cast<int>(y) - at.y;
    // rowAt is called only when the row changes, so a source that reads its rows in order is not
    // asked again for each pixel. The pointer it gives must stay valid until the next call.
    if (row != current) pixels = rowAt(current = row);
    return static_cast<float>(pixels[static_cast<int>(x) - at.x]);
  });
}

std::vector<FileNote> rowsToPicture(int width, int height,
                                    const std::function<const std::uint8_t*(int row)>& rowAt,
                                    const fs::path& out, std::optional<Point> at, const fs::path& in,
                                    Existing existing, Faults& faults) {
  std::vector<FileNote> notes;
  Point place = at ? *at : centredOnCanvas(width, height);
  // Only the check is wanted here, so the bounds are dropped: a size that does not fit is noted
  // against the input, before writePictureRows makes the same call under the output's rank.
  faults.run(Rank::Size, in, [&] { boundsAt(place, width, height); });
  std::string placement = placementNote(place, width, height);
  if (!placement.empty()) notes.push_back({in.string(), placement});
  faults.run(Rank::Output, out, [&] {
    writeHostDataFile(
        out,
        [&](DataFile& file, std::string_view name) { writePictureRows(file, name, width, height, place, rowAt); },
        existing);
  });
  // A standard stream has no file name to check. A name Load cannot open is only a note, as the
  // file itself is of use under another name.
  if (!isStandardStream(out) && !loadableName(out.filename().string())) {
    notes.push_back({out.string(), kUnloadableName});
  }
  return notes;
}

std::vector<FileNote> imageToPicture(const IndexedImage& image, const fs::path& out, std::optional<Point> at,
                                     const fs::path& in, Existing existing) {
  Faults faults;
  std::vector<FileNote> notes = rowsToPicture(
      image.width, image.height, [&](int row) { return rowOf(image, row); }, out, at, in, existing, faults);
  // Faults were only noted up to here; this is where they reach the caller, ahead of the notes.
  faults.report();
  return notes;
}
