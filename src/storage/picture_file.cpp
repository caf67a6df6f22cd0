#include "storage/picture_file.h"

namespace {

// The screen row under the walk's pixel, taken afresh whenever the walk
// starts a new row (its y changes or its x does not grow), so a closed
// window is seen at least once a row.
class ScreenRows {
 public:
  ScreenRows(Display& display, const Where& where) : walk_(display), where_(where) {}

  Display::RowWalk& at(float x, float y) {
    if (!started_ || y != y_ || !(x > x_)) {
      walk_.startRow(y, where_);
      started_ = true;
      y_ = y;
    }
    x_ = x;
    return walk_;
  }

 private:
  Display::RowWalk walk_;
  const Where& where_;
  bool started_ = false;
  float x_ = 0, y_ = 0;
};

}  // namespace

void writePicture(Devices& dev, std::string_view path, const SaveBox& box, const Where& where) {
  ScreenRows screen(dev.display, where);
  writePictureFile(
      dev.file, path, box,
      [&](float x, float y) {
        Display::RowWalk& row = screen.at(x, y);
        const int v = row.read(x);
        row.set(x, 9, where);
        return v;
      },
      where);
}

SaveBox readPicture(Devices& dev, std::string_view path, const Where& where) {
  dev.display.clearScreen();
  ScreenRows screen(dev.display, where);
  return readPictureFile(
      dev.file, path, [&](float x, float y, float colour) { screen.at(x, y).set(x, colour, where); },
      where);
}
