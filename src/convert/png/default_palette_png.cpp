/*
 * Writes an indexed image as a PNG carrying the default palette; the row writer asks for each
 * output row by number and ScaledRows makes it then, so the enlarged picture isn't built in
 * memory.
 */
#include "convert/png/default_palette_png.h"

#include "convert/scaled_rows.h"
#include "device/palette.h"
#include "png/indexed_png_writer.h"

namespace fs = std::filesystem;

void writeDefaultPalettePng(const fs::path& path, const IndexedImage& image, Existing existing,
                            int scaleX, int scaleY) {
  ScaledRows rows(image, scaleX, scaleY);
  writeOutputFile(path, existing, [&](const fs::path& temporary) {
    // The fault names the output, not its temporary file.
    writeIndexedPngRows(temporary.string(), image.width * scaleX, image.height * scaleY, defaultPalette(),
                        [&](int y) { return rows.at(y); }, "");
  });
}
