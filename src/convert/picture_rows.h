// Picture files as rows of colour indices and back: the interior of a
// picture file read a row at a time, and rows written as a picture file
// that the program's Load draws where it should.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion.h"
#include "convert/faults.h"
#include "convert/host_data_file.h"
#include "device/data_file.h"
#include "storage/save_box.h"

// The rows and columns of values the program's walk takes inside box, with
// its 32-bit float steps, so fractional bounds give the columns and rows
// that were stored. Without an interior column every value starts a new
// row, from the second row on: one column. Refuses (ConvertError) bounds
// that are not finite or lie beyond a million, and an interior larger than
// kMaxPngPixels.
ImageSize interiorOf(const SaveBox& box);

// The colour the program draws for a pixel value, with -1 (off the screen,
// drawn in the text colour) as 0. Refuses values that do not fit 16 bits.
std::uint8_t colourOfValue(float value);

// What a picture file held beyond or short of its interior.
struct PictureCounts {
  std::size_t missing = 0;  // interior pixels the file holds no value for, shown as 0
  std::size_t extra = 0;    // values beyond the interior, ignored
};

struct PictureImage {
  IndexedImage image;
  PictureCounts counts;
};

// A picture's pixel values taken in file order, the interior's size checked
// first (interiorOf) and each value's colour (colourOfValue) put into its
// row, which is handed on as soon as it is complete; values beyond the
// interior are counted, not kept. One row is held.
class PictureValues {
 public:
  using Rows = std::function<void(const std::uint8_t* row)>;
  PictureValues(const SaveBox& box, Rows rows);
  ImageSize size() const { return size_; }
  void take(float value);
  // Hands on the rows the file holds no values for, as colour 0.
  PictureCounts finish();

 private:
  ImageSize size_;
  Rows rows_;
  std::vector<std::uint8_t> row_;
  std::size_t taken_ = 0;
};

// values are the pixel values in file order.
PictureImage pictureImageOf(const SaveBox& box, const std::vector<float>& values);

// Reads a picture file with the program's reader, in one pass to its last
// byte whatever fails: sized gets the interior's size once the bounds are
// read, rows each row as it is complete (PictureValues), the rows missing
// at the end included. Its faults are noted in faults, as those of in;
// the counts are those of a picture read without a fault.
PictureCounts readPictureRows(const std::filesystem::path& in, Faults& faults,
                              const std::function<void(ImageSize size)>& sized,
                              const PictureValues::Rows& rows);

// The whole picture, through readPictureRows; throws its fault as
// ConvertError.
PictureImage readPictureImage(const std::filesystem::path& in);

// The bounds that make the program's Load draw a width x height picture with
// its top-left interior pixel at `at`. Refuses bounds beyond 16 bits.
SaveBox boundsAt(Point at, int width, int height);

// The top-left interior pixel that centres the picture in the canvas frame;
// a picture larger than the canvas that fits the screen is moved just
// enough to lie wholly on the screen.
Point centredOnCanvas(int width, int height);

// A warning when a width x height picture with its top-left pixel at `at`
// lies wholly or partly off the screen, or is larger than it; "" when it
// lies on the screen.
std::string placementNote(Point at, int width, int height);

// Writes a width x height picture with its top-left pixel at `at`, asking
// rowAt(row) for each row's width indices, once and in order.
void writePictureRows(DataFile& file, std::string_view name, int width, int height, Point at,
                      const std::function<const std::uint8_t*(int row)>& rowAt);

// Writes a width x height picture from rowAt (once each row, in order) as a
// picture file at out, its top-left pixel at `at` (none: centred on the
// canvas); returns the warnings about its place and the output's name. Its
// faults are noted in faults: bounds beyond 16 bits as those of in, the
// output's as those of out.
std::vector<FileNote> rowsToPicture(int width, int height,
                                    const std::function<const std::uint8_t*(int row)>& rowAt,
                                    const std::filesystem::path& out, std::optional<Point> at,
                                    const std::filesystem::path& in, Existing existing, Faults& faults);

// rowsToPicture of the default-palette pixels of image, decoded from in;
// throws its fault as ConvertError.
std::vector<FileNote> imageToPicture(const IndexedImage& image, const std::filesystem::path& out,
                                     std::optional<Point> at, const std::filesystem::path& in,
                                     Existing existing);
