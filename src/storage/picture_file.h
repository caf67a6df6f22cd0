// Picture files: the four bounds of a frame rectangle, then one colour per
// pixel of its interior, row by row, each a data line.
#pragma once
#include <string_view>

#include "device/devices.h"
#include "storage/save_box.h"

// Writes the interior of box from the screen to path; each pixel turns
// colour 9 as it is written, to show the progress.
void writePicture(Devices& dev, std::string_view path, const SaveBox& box,
                  const Where& where = Where::current());

// Clears the screen and draws the picture stored in path; returns its bounds.
SaveBox readPicture(Devices& dev, std::string_view path, const Where& where = Where::current());
