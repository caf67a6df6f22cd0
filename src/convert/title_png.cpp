/*
 * Converts between PNG files and title image files, with a packed image array as the form in
 * between. Towards the title, rows are read into an indexed image, checked for size, packed and
 * written as a data file. The way back loads the array, checks its header, unpacks it and writes a
 * PNG in the default palette. Each step runs under onFile with the path it concerns.
 */
#include "convert/title_png.h"

#include "convert/colour_rows.h"
#include "convert/default_palette_png.h"
#include "convert/host_data_file.h"
#include "convert/imported_rows.h"
#include "storage/title_image_writer.h"

namespace fs = std::filesystem;

namespace {

// The header is judged before any pixel is unpacked. The refusing cases have no break, so they
// depend on refuse not returning.
UnpackedImage unpackTitle(const ImageArray& array) {
  ImageHeader header = imageHeaderOf(array);
  std::string size = sizeText(header.width, header.height);
  switch (header.fault) {
    case ImageHeaderFault::NoHeader:
      refuse("not a title image file: it holds no width and height");
    case ImageHeaderFault::NoPixels:
      refuse("not a title image file: its header gives " + size + " pixels");
    case ImageHeaderFault::TooShort:
      refuse("not a title image file: " + std::to_string(array.size()) + " elements are too few for " +
             size + " pixels");
    case ImageHeaderFault::None:
      break;
  }
  return unpackImage(array);
}

}  // namespace

std::vector<FileNote> pngToTitle(const fs::path& in, const fs::path& out, Existing existing) {
  std::vector<FileNote> notes;
  IndexedImage image = onFile(in, [&] {
    requireInputFile(in);
    ImportedRows rows(in, ColourMapping{}, false);
    // Tested on the dimensions alone, so the pixels of an oversized image are never gathered.
    if (fitsImageArray(rows.width(), rows.height())) {
      return imageOfRows(rows.width(), rows.height(), [&](int) { return rows.next(); });
    }
    // Refused below, once the whole file has been read for its faults.
    rows.finish();
    // Carries only the size, for the message; the same test below stops it before packImage could
    // see the missing pixels.
    return IndexedImage{rows.width(), rows.height(), {}};
  });
  if (!fitsImageArray(image.width, image.height)) {
    failOn(in, "too large for a title image: " + sizeText(image.width, image.height) +
                   " pixels (at most " + std::to_string(kMaxImagePixels) + " pixels, " +
                   std::to_string(kMaxImageWidth) + " wide)");
  }
  // Only a note: the image fits the array format, so the file is still written.
  if (image.width > kTitleMaxWidth || image.height > kTitleMaxHeight) {
    notes.push_back({in.string(), sizeText(image.width, image.height) + " pixels: the title screen shows at most " +
                                      sizeText(kTitleMaxWidth, kTitleMaxHeight) +
                                      ", and the program stops with \"Illegal function call\" on a larger one"});
  }
  // Packing comes before the output is touched, so a failure here leaves an existing file as it
  // was.
  ImageArray array = onFile(in, [&] { return packImage(image.width, image.height, image.pixels); });
  onFile(out, [&] {
    writeHostDataFile(out, [&](DataFile& file, std::string_view name) {
      writeTitleImage(file, name, array);
    }, existing);
  });
  return notes;
}

std::vector<FileNote> titleToPng(const fs::path& in, const fs::path& out, Existing existing) {
  UnpackedImage title = onFile(in, [&] {
    ImageArray array;
    CheckedRead read = readCheckedDataFile(in, [&](DataFile& file, std::string_view name) {
      array = loadTitleImage(file, name);
    });
    // Both outcomes of the read are checked before the array is used, as a stopped load may not
    // have filled it. A problem with the lines is reported ahead of the stop code.
    if (!read.lines.problem.empty()) refuse("not a title image file: " + read.lines.problem);
    if (read.stop) refuse("not a title image file: " + std::string(errorMessage(read.stop->code)));
    return unpackTitle(array);
  });
  IndexedImage image{title.width, title.height, std::move(title.pixels)};
  onFile(out, [&] { writeDefaultPalettePng(out, image, existing); });
  return {};
}
