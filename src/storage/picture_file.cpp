#include "storage/picture_file.h"

void writePicture(Devices& dev, std::string_view path, const SaveBox& box, const Where& where) {
  Display& display = dev.display;
  DataFile& file = dev.file;
  float px = box.minX;
  float py = box.minY + 1;
  file.openForWriting(path, where);
  file.writeNumber(box.minX, where);
  file.writeNumber(box.maxX, where);
  file.writeNumber(box.minY, where);
  file.writeNumber(box.maxY, where);
  for (;;) {
    px = px + 1;
    if (px > box.maxX - 1) {
      py = py + 1;
      px = box.minX + 1;
    }
    if (py > box.maxY - 1) break;
    const int v = display.readPixel(px, py, where);
    display.drawLine(px, py, px, py, 9, where);
    file.writeNumber(static_cast<float>(v), where);
  }
  file.closeFile(where);
}

SaveBox readPicture(Devices& dev, std::string_view path, const Where& where) {
  Display& display = dev.display;
  DataFile& file = dev.file;
  display.clearScreen();
  file.openForReading(path, where);
  SaveBox box;
  box.minX = static_cast<float>(file.readNumber(NumberTarget::Single, where));
  box.maxX = static_cast<float>(file.readNumber(NumberTarget::Single, where));
  box.minY = static_cast<float>(file.readNumber(NumberTarget::Single, where));
  box.maxY = static_cast<float>(file.readNumber(NumberTarget::Single, where));
  float px = box.minX;
  float py = box.minY + 1;
  // Walks the writer's positions but stops only at the end of the file:
  // extra values go on into the rows below.
  do {
    px = px + 1;
    if (px > box.maxX - 1) {
      py = py + 1;
      px = box.minX + 1;
    }
    const float v = static_cast<float>(file.readNumber(NumberTarget::Single, where));
    display.drawLine(px, py, px, py, v, where);
  } while (!file.atEndOfFile(where));
  file.closeFile(where);
  return box;
}
