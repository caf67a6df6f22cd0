// The picture list's conversions for the page, with the converter's own
// code: a picture file's pixels for a PNG download, a decoded PNG as a
// picture file for an upload and the name it is stored under, and the
// check of an uploaded picture file. Each returns "" or why it failed; the
// page decodes and encodes PNG.
#include <emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "convert/colour_rows.h"
#include "convert/faults.h"
#include "convert/host_data_file.h"
#include "convert/nearest_colour.h"
#include "convert/picture_names.h"
#include "convert/picture_rows.h"
#include "convert/screen_fit.h"
#include "png/png_image.h"

namespace {

std::string failure;
IndexedImage shown;
PictureName named;

template <typename Step>
const char* reported(Step step) {
  failure.clear();
  try {
    step();
  } catch (const ConvertError& e) {
    failure = e.text;
  } catch (const ProgramStop& stop) {
    failure = std::string(errorMessage(stop.code));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  return failure.c_str();
}

}  // namespace

extern "C" {

// The picture file at path as colour indices, for pentra2_image_*.
EMSCRIPTEN_KEEPALIVE const char* pentra2_picture_pixels(const char* path) {
  return reported([&] { shown = readPictureImage(path).image; });
}

EMSCRIPTEN_KEEPALIVE int pentra2_image_width() { return shown.width; }
EMSCRIPTEN_KEEPALIVE int pentra2_image_height() { return shown.height; }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pentra2_image_pixels() { return shown.pixels.data(); }

// The default palette as 256 8-bit [r, g, b], a PNG's PLTE.
EMSCRIPTEN_KEEPALIVE const PngColour* pentra2_default_colours() { return defaultPngColours().data(); }

// A decoded PNG (rgba; for a palette PNG also its indices and PLTE, else
// null and 0) as a picture file at out, centred on the canvas, as
// pentra2-pic from-png does with --fit and --dither when fit and dither.
EMSCRIPTEN_KEEPALIVE const char* pentra2_picture_from_png(int width, int height, const std::uint8_t* rgba,
                                                           const std::uint8_t* indices,
                                                           const PngColour* palette, int paletteSize,
                                                           int fit, int dither, const char* out) {
  return reported([&] {
    PngImage png;
    png.width = width;
    png.height = height;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    png.rgba.assign(rgba, rgba + 4 * count);
    if (indices) {
      png.indexed = true;
      png.indices.assign(indices, indices + count);
      png.palette.assign(palette, palette + paletteSize);
    }
    if (fit) {
      const ImageSize size = fittedSize(width, height, fitArea(Fit::Screen));
      if (size.width != width || size.height != height) png = resampled(png, size);
    }
    const IndexedImage image = mapColours(png, ColourMapping{.dither = dither != 0}).image;
    imageToPicture(image, out, std::nullopt, "the upload", Existing::Replace);
  });
}

// The name an upload of this stem (its name without the extension) is
// stored under beside the stored pictures (their names, one a line), as
// pentra2-pic from-png --out-dir names it; pentra2_name_shortened tells
// whether it is not the upload's own name.
EMSCRIPTEN_KEEPALIVE const char* pentra2_picture_name(const char* stem, const char* stored) {
  std::vector<std::string> fileNames;
  for (std::string_view rest = stored; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    fileNames.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  FolderNames names = folderNamesOf(fileNames);
  named = pictureNameFor(stem, names);
  return named.name.c_str();
}

EMSCRIPTEN_KEEPALIVE int pentra2_name_shortened() { return named.shortened ? 1 : 0; }

}  // extern "C"
