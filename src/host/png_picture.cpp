/*
 * Converts between PNG files and the program's picture and title files, with the program's own
 * readers and writers doing the work on its side. An input file is first checked as plain number
 * lines, then read through a DataFile; an output file is made in a temporary folder and renamed
 * into place. Inner steps throw errors that name no file, and onFile adds the name, so a step that
 * can refuse has to run inside it. The four conversions at the end finish reading and checking the
 * input before they touch the output, and what was lost or may surprise comes back as notes.
 */
#include "host/png_picture.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "device/dos_path.h"
#include "device/number_text.h"
#include "device/palette.h"
#include "device/rounding.h"
#include "host/png_writer.h"
#include "storage/picture_file.h"
#include "storage/title_image_writer.h"

namespace fs = std::filesystem;

namespace {

// The DOS end-of-file mark: checkNumberLines looks at nothing from this byte on.
constexpr char kEndOfData = 0x1A;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// The name a host file gets inside a temporary folder.
constexpr std::string_view kShortName = "DATA.TXT";
// This limit also keeps the counting loops of interiorOf finite: from 2^24 on, adding 1 to a float
// may leave it unchanged.
constexpr float kMaxBound = 1e6f;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
// The inside of the canvas frame (5, 25)-(314, 165).
constexpr int kCanvasLeft = 6;
constexpr int kCanvasTop = 26;
constexpr int kCanvasWidth = 308;
constexpr int kCanvasHeight = 139;

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string sizeText(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string counted(std::size_t n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The message names no file; onFile catches it further out and adds the name.
[[noreturn]] void refuse(const std::string& message) { throw std::runtime_error(message); }

[[noreturn]] void failOn(const fs::path& file, const std::string& text) {
  throw ConvertError{{file.string(), text}};
}

// Runs one step of a conversion, turning what it throws into a ConvertError
// about file.
template <typename Step>
auto onFile(const fs::path& file, Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const ProgramStop& stop) {
    failOn(file, std::string(errorMessage(stop.code)));
  } catch (const std::system_error& e) {
    // This handler must stand before the one for runtime_error, the base class of system_error, or
    // the shorter message of the code would never be used.
    failOn(file, e.code().message());
  } catch (const std::bad_alloc&) {
    failOn(file, "out of memory");
  } catch (const std::runtime_error& e) {
    failOn(file, e.what());
  }
}

// A failure of the program's own reader is a fault of the file's content,
// once the file has been read as bytes.
template <typename Read>
auto readAs(std::string_view kind, Read read) -> decltype(read()) {
  try {
    // Just the program's own stops are reworded here; a runtime_error or system_error passes
    // through to onFile as it is.
    return read();
  } catch (const ProgramStop& stop) {
    refuse("not a " + std::string(kind) + ": " + std::string(errorMessage(stop.code)));
  }
}

// A folder made for one conversion, removed with everything in it.
class TemporaryFolder {
 public:
  // mkdtemp writes the final name over the X's, so it needs a string of its own to change. If it
  // fails, the constructor throws and the destructor does not run, so nothing is removed.
  explicit TemporaryFolder(const fs::path& parent) {
    std::string pattern = (parent / ".pentra2-pic-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
  }
  // The error code form of remove_all is used because a destructor that throws while another error
  // is on its way would end the program. Copying is disabled, since two owners would both remove
  // the folder.
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A bare file name has an empty parent path, which is_directory would not accept as the current
// folder.
fs::path folderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

void requireInputFile(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  // A missing file is tested for before ec, as ec may be set for it too; this way it gets the
  // program's own wording.
  if (status.type() == fs::file_type::not_found) {
    failOn(path, std::string(errorMessage(error::FileNotFound)));
  }
  if (ec) failOn(path, ec.message());
  if (fs::is_directory(status)) failOn(path, "is a folder, not a file");
}

std::string readBytes(const fs::path& path) {
  requireInputFile(path);
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::system_error(errno, std::generic_category(), "open");
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw std::system_error(errno, std::generic_category(), "read");
  return bytes;
}

PngImage readPng(const fs::path& path) {
  requireInputFile(path);
  return readPngImage(path.string());
}

PictureImage readPictureImage(const fs::path& in) {
  std::string bytes = readBytes(in);
  NumberLines lines = checkNumberLines(bytes);
  if (!lines.problem.empty()) refuse("not a picture file: " + lines.problem);
  // The four bounds and one pixel make 5 numbers. The test also protects the reserve below, where
  // a count under 4 would wrap round to a huge unsigned size.
  if (lines.count < 5) {
    refuse("not a picture file: it holds " + std::to_string(lines.count) +
           " numbers, fewer than four bounds and one pixel");
  }
  SaveBox box;
  std::vector<float> values;
  values.reserve(lines.count - 4);
  readHostDataFile(in, [&](DataFile& file, std::string_view name) {
    box = readAs("picture file", [&] {
      // The coordinates the reader passes are dropped; pictureImageOf places the values by their
      // order alone.
      return readPictureFile(file, name, [&](float, float, float v) { values.push_back(v); });
    });
  });
  return pictureImageOf(box, values);
}

UnpackedImage unpackTitle(const ImageArray& array) {
  if (array.size() < 2) refuse("not a title image file: it holds no width and height");
  // The header gives the width in bits at 8 bits per pixel, so 1656 stands for 207 pixels.
  int width = array[0] / 8;
  int height = array[1];
  if (width < 1 || height < 1) {
    refuse("not a title image file: its header gives " + sizeText(width, height) + " pixels");
  }
  // Two header elements are followed by two pixels per element, rounded up: 207 x 150 is 31050
  // pixels and needs 2 + 15525 = 15527 elements. A shorter array is refused before unpackImage
  // sees it.
  std::size_t needed = 2 + (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 1) / 2;
  if (array.size() < needed) {
    refuse("not a title image file: " + std::to_string(array.size()) + " elements are too few for " +
           sizeText(width, height) + " pixels");
  }
  return unpackImage(array);
}

// Rounds down for negative numbers too: -3 gives -2, where plain division would give -1. Pictures
// larger than the canvas depend on it in centredOnCanvas.
long long floorHalf(long long v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

// Tells whether the name, taken as a DOS name in this folder, means exactly one file. dosPath must
// leave it unchanged apart from case, and just one entry may match without regard to case: "a.pic"
// beside "A.PIC" gives false. A folder that cannot be listed gives false as well, and the caller
// then works on a copy.
bool dataFileReaches(const fs::path& folder, const std::string& name) {
  std::string dosName;
  try {
    DosPath dos = dosPath(name);
    if (!dos.folders.empty() || dos.name != upperCase(name)) return false;
    dosName = dos.name;
  } catch (const ProgramStop&) {
    return false;
  }
  std::error_code ec;
  int matches = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (upperCase(it->path().filename().string()) == dosName) ++matches;
  }
  return !ec && matches == 1;
}

void readHostDataFile(const fs::path& path,
                      const std::function<void(DataFile&, std::string_view name)>& read) {
  requireInputFile(path);
  fs::path folder = folderOf(path);
  std::string name = path.filename().string();
  if (dataFileReaches(folder, name)) {
    DataFile file(folder);
    read(file, name);
    return;
  }
  // The folder is declared before the DataFile so that it is destroyed after it, and the copy
  // outlasts its reader.
  TemporaryFolder temp(fs::temp_directory_path());
  fs::copy_file(path, temp.path() / kShortName);
  DataFile file(temp.path());
  read(file, kShortName);
}

void writeHostDataFile(const fs::path& path,
                       const std::function<void(DataFile&, std::string_view name)>& write) {
  std::error_code ec;
  fs::path folder = folderOf(path);
  if (!fs::is_directory(folder, ec)) failOn(path, std::string(errorMessage(error::PathNotFound)));
  if (fs::is_directory(path, ec)) failOn(path, "is a folder, not a file");
  // Renaming needs rights on the folder, not on the file it replaces, so without this test a
  // write-protected file would be overwritten.
  if (fs::exists(path, ec) && access(path.c_str(), W_OK) != 0) {
    failOn(path, std::string(errorMessage(error::PermissionDenied)));
  }
  // The temporary folder lies beside the target because a rename cannot cross file systems. If
  // writing throws, the old file is still whole and the partial one goes with the folder.
  TemporaryFolder temp(folder);
  {
    // The inner block ends the life of the DataFile before the file is renamed.
    DataFile file(temp.path());
    write(file, kShortName);
  }
  fs::rename(temp.path() / kShortName, path);
}

bool loadableName(const std::string& name) {
  std::string upper = upperCase(name);
  // Five characters are the least: one letter and ".PIC".
  if (upper.size() < 5 || !upper.ends_with(".PIC")) return false;
  std::string stem = upper.substr(0, upper.size() - 4);
  if (stem.size() > 8 || stem.find('.') != std::string::npos) return false;
  try {
    DosPath dos = dosPath(upper);
    return dos.folders.empty() && dos.name == upper;
  } catch (const ProgramStop&) {
    return false;
  }
}

NumberLines checkNumberLines(std::string_view bytes) {
  NumberLines result;
  // Tested first because the signature holds bytes that would otherwise be reported as binary
  // data.
  if (bytes.starts_with(kPngSignature)) {
    result.problem = "it is a PNG file";
    return result;
  }
  std::string_view data = bytes.substr(0, bytes.find(kEndOfData));
  for (char c : data) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\r' && c != '\n' && c != '\t') || byte >= 127) {
      result.problem = "it holds binary data";
      return result;
    }
  }
  for (std::size_t line = 1; !data.empty(); ++line) {
    std::size_t end = data.find("\r\n");
    std::string_view text = data.substr(0, end);
    // The last line may lack its CR LF, and a final CR LF starts no further line, since data is
    // then empty and the loop ends.
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 2);
    std::string where = "line " + std::to_string(line);
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      result.problem = where + " does not end in CR LF, which the program reads as a line end";
      return result;
    }
    std::size_t numbers = 0;
    std::size_t start = 0;
    // Blanks and commas both separate, and empty items are skipped, so "1, 2" counts two numbers.
    // After the last item start is one past the size, which ends the loop.
    while (start <= text.size()) {
      std::size_t stop = std::min(text.find_first_of(" ,", start), text.size());
      std::string_view item = text.substr(start, stop - start);
      start = stop + 1;
      if (item.empty()) continue;
      ScanResult scan = scanNumber(item, 0, NumberTarget::Single);
      if (scan.error != 0) {
        result.problem = where + ": " + std::string(errorMessage(scan.error));
        return result;
      }
      // The scan has to use up the whole item, so "12abc" is refused although it begins with a
      // number.
      if (scan.end != item.size()) {
        result.problem = where + " is not a number";
        return result;
      }
      ++numbers;
    }
    if (numbers == 0) {
      result.problem = where + " holds no number";
      return result;
    }
    result.count += numbers;
  }
  return result;
}

InteriorSize interiorOf(const SaveBox& box) {
  for (float bound : {box.minX, box.maxX, box.minY, box.maxY}) {
    // The comparison is written negated so that NaN, for which each comparison is false, is
    // refused as well.
    if (!(std::fabs(bound) <= kMaxBound)) refuse("not a picture file: its bounds lie beyond a million");
  }
  long long columns = 0;
  // The bounds lie one pixel outside the picture on each side: minX 5 and maxX 9 give the columns
  // 6, 7 and 8. Counting in float steps also covers bounds with fractions.
  for (float px = box.minX + 1; px <= box.maxX - 1; px = px + 1) ++columns;
  float firstRow = box.minY + 1;
  // With no column inside, as for minX 5 and maxX 6, one column is still counted and the rows
  // start one lower, at minY + 2.
  if (columns == 0) {
    columns = 1;
    firstRow = firstRow + 1;
  }
  long long rows = 0;
  for (float py = firstRow; py <= box.maxY - 1; py = py + 1) ++rows;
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
  // The low byte is the colour, so 257 gives 1 and -2 gives 254; -1 is the exception and gives 0
  // instead of 255.
  return colour == -1 ? 0 : static_cast<std::uint8_t>(colour & 255);
}

PictureImage pictureImageOf(const SaveBox& box, const std::vector<float>& values) {
  InteriorSize size = interiorOf(box);
  std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  PictureImage picture;
  picture.box = box;
  picture.image = IndexedImage{size.width, size.height, std::vector<std::uint8_t>(count, 0)};
  // The writer walks the same number of values in every row, so a value's
  // place follows from its index.
  std::size_t stored = std::min(count, values.size());
  for (std::size_t i = 0; i < stored; ++i) picture.image.pixels[i] = colourOfValue(values[i]);
  picture.missing = count - stored;
  picture.extra = values.size() - stored;
  return picture;
}

// The reverse of interiorOf: 308 x 139 pixels at (6, 26) give x 5..314 and y 25..165. The sums are
// made in long long so that a far-off position reaches the range test without overflowing.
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
  // A picture that fits the screen is moved fully onto it: 320 x 200 would be centred at y = 26 -
  // 31 = -5 and goes to 0. A larger one stays centred and may start at negative coordinates.
  if (width <= kScreenWidth) x = std::clamp<long long>(x, 0, kScreenWidth - width);
  if (height <= kScreenHeight) y = std::clamp<long long>(y, 0, kScreenHeight - height);
  return Point{static_cast<int>(x), static_cast<int>(y)};
}

void writePictureImage(DataFile& file, std::string_view name, const IndexedImage& image,
                       Point at) {
  SaveBox box = boundsAt(at, image.width, image.height);
  writePictureFile(file, name, box, [&](float x, float y) {
    // The writer asks by screen position, so the place of the top left pixel is subtracted to find
    // the pixel in the image.
    auto column = static_cast<std::size_t>(static_cast<int>(x) - at.x);
    auto row = static_cast<std::size_t>(static_cast<int>(y) - at.y);
    return static_cast<float>(image.pixels[row * static_cast<std::size_t>(image.width) + column]);
  });
}

const std::array<PngColour, 256>& defaultPngColours() {
  static const std::array<PngColour, 256> colours = [] {
    std::array<PngColour, 256> result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
      const Rgb6& level = defaultPalette()[i];
      result[i] = PngColour{static_cast<std::uint8_t>(pngLevelOf(level.r)),
                            static_cast<std::uint8_t>(pngLevelOf(level.g)),
                            static_cast<std::uint8_t>(pngLevelOf(level.b))};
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
    // The strict comparison keeps the lowest index when two entries are equally near. The starting
    // value is above the largest possible distance, 3 * 255 * 255 = 195075.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// A palette shorter than 256 entries counts too, as long as it agrees with the start of the
// default one.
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
  // The indices are kept as they are here, since a search by colour could not tell apart two
  // entries of the same colour.
  if (hasDefaultPalette(png)) {
    image.pixels = png.indices;
    return image;
  }
  std::size_t count = static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height);
  image.pixels.resize(count);
  // Remembers the answer for each colour met, so the search through 256 entries runs once per
  // distinct colour and not once per pixel.
  std::unordered_map<std::uint32_t, std::uint8_t> nearest;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &png.rgba[4 * i];
    // Fully transparent pixels keep colour 0; partly transparent ones are matched by their colour
    // as if opaque.
    if (p[3] == 0) continue;
    std::uint32_t key = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    auto [entry, added] = nearest.try_emplace(key, 0);
    if (added) entry->second = static_cast<std::uint8_t>(nearestDefaultColour({p[0], p[1], p[2]}));
    image.pixels[i] = entry->second;
  }
  return image;
}

IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY) {
  long long width = static_cast<long long>(image.width) * scaleX;
  long long height = static_cast<long long>(image.height) * scaleY;
  // The size is tested in long long before anything is allocated or narrowed to int.
  if (width * height > static_cast<long long>(kMaxPngPixels)) {
    refuse("too large when scaled: " + sizeText(width, height) + " pixels");
  }
  IndexedImage result{static_cast<int>(width), static_cast<int>(height), {}};
  result.pixels.reserve(static_cast<std::size_t>(width * height));
  for (int y = 0; y < image.height; ++y) {
    auto source = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
    std::vector<std::uint8_t> row;
    row.reserve(static_cast<std::size_t>(width));
    // A row 1 2 with scaleX 2 becomes 1 1 2 2, and the finished row is then appended scaleY times.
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

std::vector<FileNote> pictureToPng(const fs::path& in, const fs::path& out, Scale scale) {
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
  // Scaling runs under the input's name, so a picture too large when scaled is reported against
  // the file it came from.
  IndexedImage image = onFile(in, [&] { return scaled(picture.image, scale.x, scale.y); });
  onFile(out, [&] { writeDefaultPalettePng(out, image); });
  return notes;
}

std::vector<FileNote> pngToPicture(const fs::path& in, const fs::path& out, std::optional<Point> at) {
  std::vector<FileNote> notes;
  IndexedImage image = onFile(in, [&] { return defaultColoursOf(readPng(in)); });
  Point place = at ? *at : centredOnCanvas(image.width, image.height);
  // Called for its range test alone, with the result dropped: a picture that does not fit is
  // reported on the input before an output file is begun.
  onFile(in, [&] { boundsAt(place, image.width, image.height); });
  onFile(out, [&] {
    writeHostDataFile(out, [&](DataFile& file, std::string_view name) {
      writePictureImage(file, name, image, place);
    });
  });
  // The name is judged after the file has been written, so an unsuitable one brings a note and not
  // a failure.
  if (!loadableName(out.filename().string())) {
    notes.push_back({out.string(),
                     "the program's Load opens only names of up to 8 characters with the extension .PIC"});
  }
  return notes;
}

std::vector<FileNote> pngToTitle(const fs::path& in, const fs::path& out) {
  std::vector<FileNote> notes;
  IndexedImage image = onFile(in, [&] { return defaultColoursOf(readPng(in)); });
  // Exceeding the array's limits is an error because the image cannot be packed; exceeding the
  // title screen's limits below just adds a note, and the file is still written.
  if (!fitsImageArray(image.width, image.height)) {
    failOn(in, "too large for a title image: " + sizeText(image.width, image.height) +
                   " pixels (at most " + std::to_string(kMaxImagePixels) + " pixels, " +
                   std::to_string(kMaxImageWidth) + " wide)");
  }
  if (image.width > kTitleMaxWidth || image.height > kTitleMaxHeight) {
    notes.push_back({in.string(), sizeText(image.width, image.height) +
                                      " pixels: the title screen shows at most 207 x 150, and the "
                                      "program stops with \"Illegal function call\" on a larger one"});
  }
  ImageArray array = onFile(in, [&] { return packImage(image.width, image.height, image.pixels); });
  onFile(out, [&] {
    writeHostDataFile(out, [&](DataFile& file, std::string_view name) {
      writeTitleImage(file, name, array);
    });
  });
  return notes;
}

std::vector<FileNote> titleToPng(const fs::path& in, const fs::path& out) {
  UnpackedImage title = onFile(in, [&] {
    std::string bytes = readBytes(in);
    NumberLines lines = checkNumberLines(bytes);
    if (!lines.problem.empty()) refuse("not a title image file: " + lines.problem);
    ImageArray array;
    readHostDataFile(in, [&](DataFile& file, std::string_view name) {
      array = readAs("title image file", [&] { return loadTitleImage(file, name); });
    });
    return unpackTitle(array);
  });
  // The pixels are moved out, so title must not be used for them after this line.
  IndexedImage image{title.width, title.height, std::move(title.pixels)};
  onFile(out, [&] { writeDefaultPalettePng(out, image); });
  return {};
}
