// The colours the VGA loads on a mode switch.
#pragma once
#include <array>

#include "device/frame_buffer.h"

// The 16 standard colours (mode 12h, and entries 0..15 of mode 13h).
const std::array<Rgb6, 16>& standardColours();
// The default 256-colour palette of mode 13h.
const std::array<Rgb6, 256>& defaultPalette();
