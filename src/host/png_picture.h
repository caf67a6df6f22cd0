// Conversions between the program's picture and title image files and PNG
// files (pentra2-pic). Pixels in PNG files are colour indices of the default
// palette, which the PLTE holds.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/data_file.h"
#include "host/png_image.h"
#include "storage/save_box.h"

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height colour indices, row by row
};

struct Point {
  int x = 0;
  int y = 0;
};

// A conversion that failed, or a warning about one: the file concerned and
// one line of text.
struct FileNote {
  std::string file;
  std::string text;
};
struct ConvertError : FileNote {};

// --- Data files under host names. DataFile takes DOS names (8 + 3
// characters, upper-cased, matched without regard to case), so a host name
// is used directly only when DataFile finds exactly that file under it;
// otherwise the file is copied into a temporary folder under a short name.
// Output always goes to a temporary folder beside the target and is renamed
// into place, so the file gets exactly the name asked for and a failure
// leaves no half-written file. Errors are thrown as ConvertError or
// ProgramStop.

void readHostDataFile(const std::filesystem::path& path,
                      const std::function<void(DataFile&, std::string_view name)>& read);
void writeHostDataFile(const std::filesystem::path& path,
                       const std::function<void(DataFile&, std::string_view name)>& write);

// Whether a DataFile rooted at folder opens exactly folder/name under name.
bool dataFileReaches(const std::filesystem::path& folder, const std::string& name);

// Whether the program's Load can open a file of this name ("NAME.PIC", NAME
// of 1 to 8 characters of a DOS name, any case).
bool loadableName(const std::string& name);

// --- Files of numbers, one per line, as the program writes them.

struct NumberLines {
  std::size_t count = 0;  // numbers before the end of the data
  std::string problem;    // why the bytes are not such a file; "" when they are
};

NumberLines checkNumberLines(std::string_view bytes);

// --- Picture files.

struct InteriorSize {
  int width = 0;
  int height = 0;
};

// The rows and columns of values the writer walks inside box, with its
// 32-bit float steps, so fractional bounds give the columns and rows that
// were stored. Without an interior column every value starts a new row, from
// the second row on: one column. Throws std::runtime_error for bounds that
// are not finite or lie beyond a million, or for an interior larger than
// kMaxPngPixels.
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

// values are the pixel values in file order.
PictureImage pictureImageOf(const SaveBox& box, const std::vector<float>& values);

// The bounds that make the program's Load draw a width x height picture with
// its top-left interior pixel at `at`. Bounds beyond 16 bits throw
// std::runtime_error.
SaveBox boundsAt(Point at, int width, int height);

// The top-left interior pixel that centres the picture in the canvas frame
// (5, 25)-(314, 165); a picture larger than the canvas that fits the screen
// is moved just enough to lie wholly on the screen.
Point centredOnCanvas(int width, int height);

void writePictureImage(DataFile& file, std::string_view name, const IndexedImage& image,
                       Point at);

// --- Colours.

// The default palette as 8-bit PNG levels.
const std::array<PngColour, 256>& defaultPngColours();

// The default-palette entry nearest to colour (squared distance in 8-bit
// RGB), the lowest index among equals.
int nearestDefaultColour(PngColour colour);

// Whether the PNG is a palette PNG whose PLTE holds the default palette's
// levels at the same indices (a shorter PLTE: its first entries).
bool hasDefaultPalette(const PngImage& png);

// The PNG's pixels as default-palette indices: the indices themselves for a
// PNG with the default palette, otherwise the nearest colour of each pixel,
// 0 for a fully transparent one.
IndexedImage defaultColoursOf(const PngImage& png);

// Each pixel repeated scaleX times across and scaleY times down.
IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY);

// An 8-bit indexed PNG with the default palette in its PLTE.
void writeDefaultPalettePng(const std::filesystem::path& path, const IndexedImage& image);

// --- The converter's commands. Each throws ConvertError naming the file
// that failed and returns its warnings.

struct Scale {
  int x = 1;
  int y = 1;
};

std::vector<FileNote> pictureToPng(const std::filesystem::path& in,
                                   const std::filesystem::path& out, Scale scale);
// at: the top-left interior pixel; none: centred on the canvas.
std::vector<FileNote> pngToPicture(const std::filesystem::path& in,
                                   const std::filesystem::path& out, std::optional<Point> at);
std::vector<FileNote> pngToTitle(const std::filesystem::path& in,
                                 const std::filesystem::path& out);
std::vector<FileNote> titleToPng(const std::filesystem::path& in,
                                 const std::filesystem::path& out);

// The widest and tallest title image the title screen shows.
constexpr int kTitleMaxWidth = 207;
constexpr int kTitleMaxHeight = 150;
