// Picture files to PNG files and back (pentra2-pic to-png and from-png).
// Pixels in PNG files are colour indices of the default palette, which the
// PLTE holds.
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "convert/colour_rows.h"
#include "convert/conversion.h"
#include "convert/host_data_file.h"
#include "convert/picture_rows.h"
#include "convert/screen_fit.h"

struct Scale {
  int x = 1;
  int y = 1;
};

// Each returns its warnings, or throws its fault as ConvertError naming the
// file that failed. Both read their input once, to its end or its first
// fault whatever else fails, and write their output a row at a time; the output is kept only when
// everything succeeded. Of several faults the one of the highest Rank is
// told: the input's own before the output's.
std::vector<FileNote> pictureToPng(const std::filesystem::path& in,
                                   const std::filesystem::path& out, Scale scale,
                                   Existing existing = Existing::Refuse);

struct PictureImport {
  std::optional<Point> at;  // the top-left interior pixel; none: centred on the canvas
  ColourMapping colours;
  Fit fit = Fit::None;  // scaled down to the screen or the canvas by fittedSize first
  Existing existing = Existing::Refuse;
};
std::vector<FileNote> pngToPicture(const std::filesystem::path& in,
                                   const std::filesystem::path& out, const PictureImport& import);
