// Error diffusion: a PNG's colours as default-palette indices whose mix
// comes nearer to the image than the nearest colour of each pixel alone.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/default_palette_png.h"
#include "convert/png_reader.h"

// Floyd-Steinberg dithering: each pixel takes the nearest colour to its
// own plus the error spread to it, and passes on its own error, 7/16 to the
// next pixel of its row and 3/16, 5/16 and 1/16 to the three below. Rows
// are taken in turn left to right and right to left (serpentine), so the
// error does not drift to one side. Error that would leave the image is
// dropped. A fully transparent pixel becomes `transparent` and passes on
// nothing.
IndexedImage ditheredColours(const PngImage& png, NearestColours& nearest, std::uint8_t transparent);
