// Picture files to PNG files and back (pentra2-pic to-png and from-png).
// Pixels in PNG files are colour indices of the default palette, which the
// PLTE holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion.h"
#include "convert/default_palette_png.h"
#include "convert/host_data_file.h"
#include "device/data_file.h"
#include "storage/save_box.h"

struct InteriorSize {
  int width = 0;
  int height = 0;
};

// The rows and columns of values the program's walk takes inside box, with
// its 32-bit float steps, so fractional bounds give the columns and rows
// that were stored. Without an interior column every value starts a new
// row, from the second row on: one column. Throws std::runtime_error for
// bounds that are not finite or lie beyond a million, or for an interior
// larger than kMaxPngPixels.
InteriorSize interiorOf(const SaveBox& box);

// The colour the program draws for a pixel value, with -1 (off the screen,
// drawn in the text colour) as 0. Values that do not fit 16 bits throw
// std::runtime_error.
std::uint8_t colourOfValue(float value);

struct PictureImage {
  SaveBox box;
  IndexedImage image;
  std::size_t missing = 0;  // interior pixels the file holds no value for, shown as 0
  std::size_t extra = 0;    // values beyond the interior, ignored
};

// A picture's pixel values taken in file order into its image, with the
// interior's size checked first (interiorOf) and each value's colour
// (colourOfValue); values beyond the interior are counted, not kept.
class PictureValues {
 public:
  explicit PictureValues(const SaveBox& box);
  void take(float value);
  PictureImage finish();

 private:
  PictureImage picture_;
  std::size_t taken_ = 0;
};

// values are the pixel values in file order.
PictureImage pictureImageOf(const SaveBox& box, const std::vector<float>& values);

// Reads a picture file with the program's reader. Throws ConvertError when
// the file cannot be read, std::runtime_error when it is not a picture file.
PictureImage readPictureImage(const std::filesystem::path& in);

// The bounds that make the program's Load draw a width x height picture with
// its top-left interior pixel at `at`. Bounds beyond 16 bits throw
// std::runtime_error.
SaveBox boundsAt(Point at, int width, int height);

// The top-left interior pixel that centres the picture in the canvas frame;
// a picture larger than the canvas that fits the screen is moved just
// enough to lie wholly on the screen.
Point centredOnCanvas(int width, int height);

// A warning when a width x height picture with its top-left pixel at `at`
// lies wholly or partly off the screen, or is larger than it; "" when it
// lies on the screen.
std::string placementNote(Point at, int width, int height);

void writePictureImage(DataFile& file, std::string_view name, const IndexedImage& image,
                       Point at);

struct Scale {
  int x = 1;
  int y = 1;
};

// Each throws ConvertError naming the file that failed and returns its
// warnings.
std::vector<FileNote> pictureToPng(const std::filesystem::path& in,
                                   const std::filesystem::path& out, Scale scale,
                                   Existing existing = Existing::Refuse);

struct PictureImport {
  std::optional<Point> at;  // the top-left interior pixel; none: centred on the canvas
  ColourMapping colours;
  bool fit = false;  // scaled down to the screen by fittedSize first
  Existing existing = Existing::Refuse;
};
std::vector<FileNote> pngToPicture(const std::filesystem::path& in,
                                   const std::filesystem::path& out, const PictureImport& import);
// The same for default-palette pixels already decoded from in.
std::vector<FileNote> imageToPicture(const IndexedImage& image, const std::filesystem::path& out,
                                     std::optional<Point> at, const std::filesystem::path& in,
                                     Existing existing);
