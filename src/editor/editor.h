// The drawing program itself: title, editor screen, command loop and tools.
#pragma once
#include "device/devices.h"

// Runs from the start-up to the end; leaves only by a ProgramStop.
void runEditor(Devices& dev);
