// The picture list's conversions for the page, with the converter's own
// code: a picture file's pixels for a PNG download, a decoded PNG as a
// picture file for an upload, and the check of an uploaded picture file.
// Each returns "" or why it failed; the page decodes and encodes PNG.
#include <emscripten.h>

#include <string>

#include "convert/colour_rows.h"
#include "convert/faults.h"
#include "convert/host_data_file.h"
#include "convert/nearest_colour.h"
#include "convert/picture_rows.h"
#include "png/png_image.h"

namespace {

std::string failure;
IndexedImage shown;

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
// null and 0) as a picture file at out, centred on the canvas as
// pentra2-pic from-png does.
EMSCRIPTEN_KEEPALIVE const char* pentra2_picture_from_png(int width, int height, const std::uint8_t* rgba,
                                                           const std::uint8_t* indices,
                                                           const PngColour* palette, int paletteSize,
                                                           const char* out) {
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
    imageToPicture(defaultColoursOf(png), out, std::nullopt, "the upload", Existing::Replace);
  });
}

// Whether the program's Load opens a file of this name.
EMSCRIPTEN_KEEPALIVE int pentra2_loadable_name(const char* name) { return loadableName(name) ? 1 : 0; }

}  // extern "C"
