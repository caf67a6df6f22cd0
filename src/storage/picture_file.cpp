#include "storage/picture_file.h"

namespace {

namespace site = storage::site;

// The screen row under the walk's pixel, taken afresh whenever the walk
// starts a new row (its y changes or its x does not grow), so a closed
// window is seen at least once a row. rowSite is the site of those starts.
class ScreenRows {
 public:
  ScreenRows(Display& display, ErrorSite rowSite) : walk_(display), rowSite_(rowSite) {}

  Display::RowWalk& at(float x, float y) {
    if (!started_ || y != y_ || !(x > x_)) {
      walk_.startRow(y, rowSite_);
      started_ = true;
      y_ = y;
    }
    x_ = x;
    return walk_;
  }

 private:
  Display::RowWalk walk_;
  ErrorSite rowSite_;
  bool started_ = false;
  float x_ = 0, y_ = 0;
};

}  // namespace

void writePicture(Devices& dev, std::string_view path, const SaveBox& box) {
  ScreenRows screen(dev.display, site::kSaveRow);
  writePictureFile(dev.file, path, box, [&](float x, float y) {
    Display::RowWalk& row = screen.at(x, y);
    const int v = row.read(x);
    row.set(x, 9, site::kSaveProgress);
    return v;
  });
}

SaveBox readPicture(Devices& dev, std::string_view path) {
  dev.display.clearScreen();
  ScreenRows screen(dev.display, site::kReloadRow);
  return readPictureFile(dev.file, path, [&](float x, float y, float colour) {
    screen.at(x, y).set(x, colour, site::kReloadPixel);
  });
}
