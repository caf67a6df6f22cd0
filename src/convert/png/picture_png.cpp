#include "convert/png/picture_png.h"

#include <optional>

#include "convert/png/imported_rows.h"
#include "convert/scaled_rows.h"
#include "device/palette.h"
#include "png/indexed_png_writer.h"

namespace fs = std::filesystem;

namespace {

// The picture at in as a PNG at png, scaled, each row written as it is
// complete; none: the output was refused, and the picture is only read.
// The writer's faults are those of out.
PictureCounts pictureIntoPng(const fs::path& in, const std::optional<fs::path>& png, const fs::path& out,
                             Scale scale, Faults& faults) {
  std::optional<IndexedPngWriter> writer;
  std::vector<std::uint8_t> wide;
  int width = 0;
  auto sized = [&](ImageSize size) {
    std::string tooLarge = scaledSizeFault(size.width, size.height, scale.x, scale.y);
    if (!tooLarge.empty()) faults.note(Rank::Size, in, tooLarge);
    if (!png) return;
    width = size.width;
    wide.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(scale.x));
    // Its messages leave out the temporary file's name: the fault names out.
    faults.run(Rank::Output, out, [&] {
      writer.emplace(png->string(), size.width * scale.x, size.height * scale.y, defaultPalette(), "");
    });
  };
  auto written = [&](const std::uint8_t* row) {
    if (!writer) return;
    if (scale.x > 1) row = (widenRow(row, width, scale.x, wide.data()), wide.data());
    faults.run(Rank::Output, out, [&] {
      for (int i = 0; i < scale.y; ++i) writer->write(row);
    });
  };
  PictureCounts counts = readPictureRows(in, faults, sized, written);
  if (writer) faults.run(Rank::Output, out, [&] { writer->finish(); });
  return counts;
}

}  // namespace

std::vector<FileNote> pictureToPng(const fs::path& in, const fs::path& out, Scale scale,
                                   Existing existing) {
  Faults faults;
  PictureCounts counts;
  fillOutputFile(out, existing, faults, [&](const std::optional<fs::path>& png) {
    counts = pictureIntoPng(in, png, out, scale, faults);
  });
  faults.report();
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
  return notes;
}

std::vector<FileNote> pngToPicture(const fs::path& in, const fs::path& out, const PictureImport& import) {
  Faults faults;
  std::optional<ImportedRows> rows;
  faults.run(Rank::Input, in, [&] {
    requireInputFile(in);
    rows.emplace(in, import.colours, import.fit);
  });
  faults.report();  // nothing to write without its rows
  auto rowAt = [&](int) -> const std::uint8_t* {
    const std::uint8_t* row = nullptr;
    // A fault of the input ends the writing.
    if (!faults.run(Rank::Input, in, [&] { row = rows->next(); })) faults.report();
    return row;
  };
  std::vector<FileNote> notes =
      rowsToPicture(rows->width(), rows->height(), rowAt, out, import.at, in, import.existing, faults);
  // What the writing left unread (all of it when the output was refused),
  // for its faults.
  faults.run(Rank::Input, in, [&] { rows->finish(); });
  faults.report();
  if (rows->remapped() > 0) {
    notes.insert(notes.begin(), {in.string(), counted(rows->remapped(), "pixel") +
                                                  " of colours that are not allowed drawn in the nearest allowed colour"});
  }
  return notes;
}
