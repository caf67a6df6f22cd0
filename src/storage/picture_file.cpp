#include "storage/picture_file.h"

void writePictureFile(DataFile& file, std::string_view path, const SaveBox& box,
                      const std::function<float(float x, float y)>& pixelAt, const Where& where) {
  float px = box.minX;
  float py = box.minY + 1;
  file.openForWriting(path, where);
  file.writeNumber(box.minX, where);
  file.writeNumber(box.maxX, where);
  file.writeNumber(box.minY, where);
  file.writeNumber(box.maxY, where);
  for (;;) {
    const float columnBefore = px, rowBefore = py;
    px = px + 1;
    if (px > box.maxX - 1) {
      py = py + 1;
      px = box.minX + 1;
    }
    if (py > box.maxY - 1) break;
    // Beyond 2^24 a float no longer changes by 1: a walk that stands still
    // would never end and would fill the disk, so such a box is an overflow.
    if (px == columnBefore && py == rowBefore) stopWithError(error::Overflow, where);
    file.writeNumber(pixelAt(px, py), where);
  }
  file.closeFile(where);
}

SaveBox readPictureFile(DataFile& file, std::string_view path,
                        const std::function<void(float x, float y, float colour)>& put,
                        const Where& where) {
  file.openForReading(path, where);
  SaveBox box;
  box.minX = static_cast<float>(file.readNumber(NumberTarget::Single, where));
  box.maxX = static_cast<float>(file.readNumber(NumberTarget::Single, where));
  box.minY = static_cast<float>(file.readNumber(NumberTarget::Single, where));
  box.maxY = static_cast<float>(file.readNumber(NumberTarget::Single, where));
  float px = box.minX;
  float py = box.minY + 1;
  // The writer's walk, but it stops only at the end of the file and reads
  // at least one value.
  do {
    px = px + 1;
    if (px > box.maxX - 1) {
      py = py + 1;
      px = box.minX + 1;
    }
    put(px, py, static_cast<float>(file.readNumber(NumberTarget::Single, where)));
  } while (!file.atEndOfFile(where));
  file.closeFile(where);
  return box;
}

void writePicture(Devices& dev, std::string_view path, const SaveBox& box, const Where& where) {
  Display& display = dev.display;
  writePictureFile(
      dev.file, path, box,
      [&](float x, float y) {
        const int v = display.readPixel(x, y, where);
        display.drawLine(x, y, x, y, 9, where);
        return static_cast<float>(v);
      },
      where);
}

SaveBox readPicture(Devices& dev, std::string_view path, const Where& where) {
  Display& display = dev.display;
  display.clearScreen();
  return readPictureFile(
      dev.file, path, [&](float x, float y, float colour) { display.drawLine(x, y, x, y, colour, where); },
      where);
}
