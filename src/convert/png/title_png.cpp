/*
 * Converts between PNG files and title images held as an ImageArray. pngToTitle reads rows through
 * ImportedRows, packs them and writes a data file; titleToPng loads the array, checks its header,
 * unpacks it and writes a default-palette PNG. Both run their stages through one Faults object and
 * carry on after a failed stage. Nothing is thrown to the caller until report, which comes before
 * the warnings are returned.
 */
#include "convert/png/title_png.h"

#include "convert/colour_rows.h"
#include "convert/png/default_palette_png.h"
#include "convert/host_data_file.h"
#include "convert/png/imported_rows.h"
#include "storage/title_image_writer.h"

namespace fs = std::filesystem;

namespace {

// Checks the header before unpacking, so unpackImage sees just arrays whose header has no fault.
// The fault cases have no break: they count on refuse throwing.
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
  Faults faults;
  IndexedImage image;
  faults.run(Rank::Input, in, [&] {
    requireInputFile(in);
    ImportedRows rows(in, ColourMapping{}, Fit::None);
    // The size is stored before a pixel is read, because the size check after this step and its
    // message need it even when the pixels are skipped.
    image = IndexedImage{rows.width(), rows.height(), {}};
    if (fitsImageArray(image.width, image.height)) {
      image = imageOfRows(image.width, image.height, [&](int) { return rows.next(); });
    } else {
      rows.finish();  // refused below, once the whole file has been read for its faults
    }
  });
  if (!fitsImageArray(image.width, image.height)) {
    faults.note(Rank::Size, in,
                "too large for a title image: " + sizeText(image.width, image.height) + " pixels (at most " +
                    std::to_string(kMaxImagePixels) + " pixels, " + std::to_string(kMaxImageWidth) + " wide)");
  }
  ImageArray array;
  // Packing has its own run, so an image that packImage refuses is noted as a fault of the input's
  // size, not of the output.
  faults.run(Rank::Size, in, [&] { array = packImage(image.width, image.height, image.pixels); });
  faults.run(Rank::Output, out, [&] {
    writeHostDataFile(out, [&](DataFile& file, std::string_view name) { writeTitleImage(file, name, array); },
                      existing);
  });
  faults.report();
  // Reached once the file is written: a larger image that still packs, say 208 pixels wide, is
  // converted and gets a warning instead of a fault.
  if (image.width <= kTitleMaxWidth && image.height <= kTitleMaxHeight) return {};
  return {{in.string(), sizeText(image.width, image.height) + " pixels: the title screen shows at most " +
                            sizeText(kTitleMaxWidth, kTitleMaxHeight) +
                            ", and the program stops with \"Illegal function call\" on a larger one"}};
}

std::vector<FileNote> titleToPng(const fs::path& in, const fs::path& out, Existing existing) {
  Faults faults;
  ImageArray array;
  CheckedRead read;
  faults.run(Rank::Input, in, [&] {
    read = readCheckedDataFile(in, [&](DataFile& file, std::string_view name) {
      array = loadTitleImage(file, name);
    });
  });
  const std::string notTitle = "not a title image file: ";
  // A read can end without an exception and still have failed: a problem in the lines or a stop
  // with an error code is turned into an input fault here.
  if (!read.lines.problem.empty()) faults.note(Rank::Input, in, notTitle + read.lines.problem);
  if (read.stop) faults.note(Rank::Input, in, notTitle + std::string(errorMessage(read.stop->code)));
  IndexedImage image;
  // This also runs after a failed read, when array may still be empty; the refusal that follows is
  // noted under its own rank beside the read's fault.
  faults.run(Rank::InputValues, in, [&] {
    UnpackedImage title = unpackTitle(array);
    image = IndexedImage{title.width, title.height, std::move(title.pixels)};
  });
  faults.run(Rank::Output, out, [&] { writeDefaultPalettePng(out, image, existing); });
  faults.report();
  return {};
}
