// Indexed PNG files with the default palette in their PLTE.
#pragma once
#include <filesystem>

#include "convert/conversion.h"
#include "convert/host_data_file.h"

// Until the host files include what they use: the headers this one held
// the contents of before.
#include "convert/colour_rows.h"
#include "convert/nearest_colour.h"
#include "convert/scaled_rows.h"

// An 8-bit indexed PNG with the default palette in its PLTE, each pixel
// repeated scaleX times across and scaleY times down, written row by row.
// A step of a conversion: what fails throws (convert/faults.h).
void writeDefaultPalettePng(const std::filesystem::path& path, const IndexedImage& image,
                            Existing existing = Existing::Refuse, int scaleX = 1, int scaleY = 1);
