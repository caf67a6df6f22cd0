// Screens as 8-bit indexed PNG files: each pixel's value is its colour index,
// the PLTE holds all 256 palette entries with each 6-bit level v written as
// round(v * 255 / 63).
#pragma once
#include <string>

#include "device/frame_buffer.h"

// A snapshot of width 0 (the program never left text mode) gives a 320x200
// image of colour 0 with the snapshot's palette. Throws std::runtime_error
// when the file cannot be written.
void writeIndexedPng(const std::string& path, const FrameSnapshot& frame);

// The 8-bit PNG level of a 6-bit VGA level, and back.
int pngLevelOf(int vgaLevel);
int vgaLevelOf(int pngLevel);
