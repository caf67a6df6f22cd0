#include "storage/picture_file.h"

#include "storage/picture_walk.h"

void writePictureFile(DataFile& file, std::string_view path, const SaveBox& box,
                      const std::function<float(float x, float y)>& pixelAt, const Where& where) {
  PictureWalk walk(box);
  file.openForWriting(path, where);
  file.writeNumber(box.minX, where);
  file.writeNumber(box.maxX, where);
  file.writeNumber(box.minY, where);
  file.writeNumber(box.maxY, where);
  for (;;) {
    const float columnBefore = walk.x(), rowBefore = walk.y();
    walk.step();
    if (walk.pastLastRow()) break;
    // Beyond 2^24 a float no longer changes by 1: a walk that stands still
    // would never end and would fill the disk, so such a box is an overflow.
    if (walk.x() == columnBefore && walk.y() == rowBefore) stopWithError(error::Overflow, where);
    file.writeNumber(pixelAt(walk.x(), walk.y()), where);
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
  PictureWalk walk(box);
  // The writer's walk, but it stops only at the end of the file and reads
  // at least one value.
  do {
    walk.step();
    put(walk.x(), walk.y(), static_cast<float>(file.readNumber(NumberTarget::Single, where)));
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
        display.setPixel(x, y, 9, where);
        return static_cast<float>(v);
      },
      where);
}

SaveBox readPicture(Devices& dev, std::string_view path, const Where& where) {
  Display& display = dev.display;
  display.clearScreen();
  return readPictureFile(
      dev.file, path, [&](float x, float y, float colour) { display.setPixel(x, y, colour, where); },
      where);
}
