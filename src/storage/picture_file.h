// Picture files: the four bounds of a frame rectangle, then one colour per
// pixel of its interior, row by row, each a data line.
#pragma once
#include <functional>
#include <string_view>

#include "device/devices.h"
#include "storage/save_box.h"

// Writes a picture file of box, asking pixelAt for each interior pixel in
// file order.
void writePictureFile(DataFile& file, std::string_view path, const SaveBox& box,
                      const std::function<float(float x, float y)>& pixelAt,
                      const Where& where = Where::current());

// Reads a picture file, handing each value to put at the position the
// writer took it from; values beyond the interior go on into the rows
// below. Returns the bounds.
SaveBox readPictureFile(DataFile& file, std::string_view path,
                        const std::function<void(float x, float y, float colour)>& put,
                        const Where& where = Where::current());

// Writes the interior of box from the screen to path; each pixel turns
// colour 9 as it is written, to show the progress.
void writePicture(Devices& dev, std::string_view path, const SaveBox& box,
                  const Where& where = Where::current());

// Clears the screen and draws the picture stored in path; returns its bounds.
SaveBox readPicture(Devices& dev, std::string_view path, const Where& where = Where::current());
