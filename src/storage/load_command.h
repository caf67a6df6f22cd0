// The Load command's chooser: the picture folder listed on the 640x480
// screen, the name asked for, the drawing screen back.
#pragma once
#include <string>

#include "device/devices.h"

// Returns the path of the picture to draw.
std::string choosePictureToLoad(Devices& dev);
