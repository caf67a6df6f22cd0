/*
 * Converts picture files to scaled PNG files and PNG files back to pictures, a row at a time in
 * both directions. Much of the control flow settles which fault is told when both input and output
 * fail: the input's come first, so output faults are held back, or the input is read on to its
 * end, before anything is rethrown. Warnings that do not stop a conversion are returned as notes.
 */
#include "convert/picture_png.h"

#include <optional>

#include "convert/imported_rows.h"
#include "convert/scaled_rows.h"
#include "device/palette.h"
#include "png/indexed_png_writer.h"

namespace fs = std::filesystem;

namespace {

// The picture at in as a scaled PNG at png (none: the input only read),
// each row written as it is complete. Throws the input's faults as
// ConvertError, the PNG's as std::runtime_error.
std::vector<FileNote> pictureToPngFile(const fs::path& in, const std::optional<fs::path>& png, Scale scale) {
  std::optional<IndexedPngWriter> writer;
  std::string scaleFault, writeFault;  // told after the input's faults
  std::vector<std::uint8_t> wide;
  int width = 0;
  auto sized = [&](ImageSize size) {
    try {
      requireScaledSize(size.width, size.height, scale.x, scale.y);
    } catch (const std::runtime_error& e) {
      // Kept rather than thrown, so that the reading goes on and can still find a fault in the
      // input. No writer is made, and the rows that follow are dropped.
      scaleFault = e.what();
      return;
    }
    if (!png) return;
    width = size.width;
    wide.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(scale.x));
    try {
      writer.emplace(png->string(), size.width * scale.x, size.height * scale.y, defaultPalette(), "");
    } catch (const std::runtime_error& e) {
      writeFault = e.what();
    }
  };
  auto written = [&](const std::uint8_t* row) {
    // After the first failed write the remaining rows are still read, only for the input's faults.
    if (!writer || !writeFault.empty()) return;
    // The row is widened once into wide, which then serves for all scale.y copies of it.
    if (scale.x > 1) row = (widenRow(row, width, scale.x, wide.data()), wide.data());
    try {
      for (int i = 0; i < scale.y; ++i) writer->write(row);
    } catch (const std::runtime_error& e) {
      writeFault = e.what();
    }
  };
  PictureCounts counts = onFile(in, [&] { return readPictureRows(in, sized, written); });
  std::vector<FileNote> notes;
  if (counts.missing > 0) {
    notes.push_back({in.string(), "the file ends " + counted(counts.missing, "pixel value") +
                                      " short of its interior, shown as colour 0"});
  }
  if (counts.extra > 0) {
    notes.push_back({in.string(), counted(counts.extra, "value") +
                                      " beyond the interior left out (the program draws them in the "
                                      "rows below)"});
  }
  if (!scaleFault.empty()) failOn(in, scaleFault);
  if (!writeFault.empty()) refuse(writeFault);
  // Reached only when the reading, the scale and each row's write have succeeded.
  if (writer) writer->finish();
  return notes;
}

}  // namespace

std::vector<FileNote> pictureToPng(const fs::path& in, const fs::path& out, Scale scale,
                                   Existing existing) {
  std::vector<FileNote> notes;
  // Set once the output has been accepted and the input is about to be read; it tells the handler
  // below which side a ConvertError came from.
  bool reading = false;
  try {
    onFile(out, [&] {
      writeOutputFile(out, existing, [&](const fs::path& file) {
        writeFileInPlace(file, [&](const fs::path& temporary) {
          reading = true;
          notes = pictureToPngFile(in, temporary, scale);
        });
      });
    });
  } catch (const ConvertError&) {
    if (reading) throw;
    // The output was refused before the input was read: its faults come first.
    pictureToPngFile(in, std::nullopt, scale);
    throw;
  }
  return notes;
}

std::vector<FileNote> pngToPicture(const fs::path& in, const fs::path& out, const PictureImport& import) {
  std::optional<ImportedRows> rows;
  onFile(in, [&] {
    requireInputFile(in);
    rows.emplace(in, import.colours, import.fit);
  });
  // Remembers that a failure came from reading the input, since rowsToPicture throws ConvertError
  // for the output's faults too.
  std::optional<ConvertError> inputFault;
  // The row number is ignored: next() gives the rows in file order, so the caller must ask for
  // each row once, from the top down.
  auto rowAt = [&](int) -> const std::uint8_t* {
    try {
      return onFile(in, [&] { return rows->next(); });
    } catch (const ConvertError& fault) {
      inputFault = fault;
      throw;
    }
  };
  std::vector<FileNote> notes;
  try {
    notes = rowsToPicture(rows->width(), rows->height(), rowAt, out, import.at, in, import.existing);
  } catch (const ConvertError&) {
    if (inputFault) throw;
    // Refused before the input was read to its end: its faults come first.
    onFile(in, [&] { rows->finish(); });
    throw;
  }
  // The count is read after the rows have been drawn, and its note goes ahead of those from
  // rowsToPicture.
  if (rows->remapped() > 0) {
    notes.insert(notes.begin(), {in.string(), counted(rows->remapped(), "pixel") +
                                                  " of colours that are not allowed drawn in the nearest allowed colour"});
  }
  return notes;
}
