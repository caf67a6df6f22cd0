// Picture files: the four bounds of a frame rectangle, then one colour per
// pixel of its interior, row by row, each a data line.
#pragma once
#include <string_view>

#include "device/devices.h"
#include "storage/error_sites.h"
#include "storage/picture_walk.h"
#include "storage/save_box.h"

// Writes a picture file of box, asking pixelAt(x, y) for each interior
// pixel's value in file order.
template <typename PixelAt>
void writePictureFile(DataFile& file, std::string_view path, const SaveBox& box, PixelAt&& pixelAt) {
  namespace site = storage::site;
  PictureWalk walk(box);
  file.openForWriting(path, site::kPictureWriteOpen);
  file.writeNumber(box.minX, site::kPictureWriteMinX);
  file.writeNumber(box.maxX, site::kPictureWriteMaxX);
  file.writeNumber(box.minY, site::kPictureWriteMinY);
  file.writeNumber(box.maxY, site::kPictureWriteMaxY);
  for (;;) {
    const float columnBefore = walk.x(), rowBefore = walk.y();
    walk.step();
    if (walk.pastLastRow()) break;
    // Beyond 2^24 a float no longer changes by 1: a walk that stands still
    // would never end and would fill the disk, so such a box is an overflow.
    if (walk.x() == columnBefore && walk.y() == rowBefore) {
      stopWithError(error::Overflow, site::kPictureWalkStandsStill);
    }
    file.writeNumber(static_cast<float>(pixelAt(walk.x(), walk.y())), site::kPictureWritePixel);
  }
  file.closeFile(site::kPictureWriteClose);
}

// Reads a picture file, handing its bounds to bounds(box) and then each
// value to put(x, y, value) at the position the writer took it from; values
// beyond the interior go on into the rows below. Returns the bounds.
template <typename Bounds, typename Put>
SaveBox readPictureValues(DataFile& file, std::string_view path, Bounds&& bounds, Put&& put) {
  namespace site = storage::site;
  file.openForReading(path, site::kPictureReadOpen);
  SaveBox box;
  box.minX = static_cast<float>(file.readNumber(NumberTarget::Single, site::kPictureReadMinX));
  box.maxX = static_cast<float>(file.readNumber(NumberTarget::Single, site::kPictureReadMaxX));
  box.minY = static_cast<float>(file.readNumber(NumberTarget::Single, site::kPictureReadMinY));
  box.maxY = static_cast<float>(file.readNumber(NumberTarget::Single, site::kPictureReadMaxY));
  bounds(box);
  PictureWalk walk(box);
  // The writer's walk, but it stops only at the end of the file and reads
  // at least one value.
  do {
    walk.step();
    const double value = file.readNumber(NumberTarget::Single, site::kPictureReadPixel);
    put(walk.x(), walk.y(), static_cast<float>(value));
  } while (!file.atEndOfFile(site::kPictureReadEnd));
  file.closeFile(site::kPictureReadClose);
  return box;
}

template <typename Put>
SaveBox readPictureFile(DataFile& file, std::string_view path, Put&& put) {
  return readPictureValues(file, path, [](const SaveBox&) {}, put);
}

// Writes the interior of box from the screen to path; each pixel turns
// colour 9 as it is written, to show the progress.
void writePicture(Devices& dev, std::string_view path, const SaveBox& box);

// Clears the screen and draws the picture stored in path; returns its bounds.
SaveBox readPicture(Devices& dev, std::string_view path);
