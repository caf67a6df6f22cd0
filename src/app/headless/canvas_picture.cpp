/*
 * Saves the canvas part of a screen snapshot by handing the picture writer a bounds box and a
 * pixel lookup. The write runs inside Faults, whose report then raises a failure as ConvertError,
 * rethrown as a runtime_error.
 */
#include "app/headless/canvas_picture.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include "convert/faults.h"
#include "convert/host_data_file.h"
#include "storage/canvas_frame.h"
#include "storage/picture_file.h"

namespace fs = std::filesystem;

void writeCanvasPicture(const fs::path& path, const FrameSnapshot& screen) {
  const SaveBox canvas{static_cast<float>(kCanvasFrame.left), static_cast<float>(kCanvasFrame.right),
                       static_cast<float>(kCanvasFrame.top), static_cast<float>(kCanvasFrame.bottom)};
  const bool drawn = screen.mode == ScreenMode::Vga13;
  auto pixelAt = [&](float x, float y) -> int {
    // The float coordinates are cut to whole numbers for the row-by-row index.
    return drawn ? screen.pixels[static_cast<std::size_t>(y) * screen.width + static_cast<std::size_t>(x)] : 0;
  };
  Faults faults;
  faults.run(Rank::Output, path, [&] {
    writeHostDataFile(
        path, [&](DataFile& file, std::string_view name) { writePictureFile(file, name, canvas, pixelAt); },
        Existing::Replace);
  });
  try {
    faults.report();
  } catch (const ConvertError& fault) {
    throw std::runtime_error("cannot write " + fault.file + ": " + fault.text);
  }
  // Checked after the write, so an unloadable name only warns and the file stays.
  if (!loadableName(path.filename().string())) {
    std::cerr << "pentra2-headless: " << path.string() << ": warning: " << kUnloadableName << std::endl;
  }
}
