// Indexed PNG files with the default palette in their PLTE.
#pragma once
#include <filesystem>

#include "convert/conversion.h"
#include "convert/host_data_file.h"

// An 8-bit indexed PNG with the default palette in its PLTE, each pixel
// repeated scaleX times across and scaleY times down, written row by row.
// A step of a conversion: what fails throws (convert/faults.h).
void writeDefaultPalettePng(const std::filesystem::path& path, const IndexedImage& image,
                            Existing existing = Existing::Refuse, int scaleX = 1, int scaleY = 1);
