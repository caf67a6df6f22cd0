// A PNG file's pixels as the rows of a picture, made one at a time in
// order: scaled down to the screen or the canvas first when asked
// (FittedRows), then mapped to allowed default-palette indices
// (ColourRows). A few rows are held, whatever the size of the PNG (an
// interlaced PNG whole, PngRows).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "convert/colour_rows.h"
#include "convert/screen_fit.h"
#include "png/png_reader.h"

class ImportedRows {
 public:
  // Throws PngReadError for a file that cannot be read as a PNG.
  ImportedRows(const std::filesystem::path& path, const ColourMapping& colours, Fit fit);
  ImportedRows(const ImportedRows&) = delete;
  ImportedRows& operator=(const ImportedRows&) = delete;

  int width() const { return size_.width; }
  int height() const { return size_.height; }
  // The next row's width indices, valid until the next call. Taking the
  // last row reads the file to its end. Throws PngReadError.
  const std::uint8_t* next();
  // Reads the rows not yet taken and the end of the file, for its faults.
  void finish();
  // Pixels of a default-palette PNG whose index is not allowed, so far.
  std::size_t remapped() const { return colours_.remapped(); }

 private:
  const std::uint8_t* rgbaRow();

  PngRows png_;
  ImageSize size_;
  bool keepIndices_;
  std::vector<std::uint8_t> rgba_;  // a palette PNG's row as RGBA
  std::optional<FittedRows> fitted_;
  ColourRows colours_;
  std::vector<std::uint8_t> row_;
  int made_ = 0;
};
