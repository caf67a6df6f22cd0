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

// Reads an 8-bit palette PNG back: pixels, size and the palette as 6-bit
// levels (entries missing from a shorter PLTE stay 0). The mode is Vga13 for
// 320x200, Vga12 for 640x480, Text otherwise. Throws std::runtime_error for
// any other kind of PNG or a file that is not a PNG.
FrameSnapshot readIndexedPng(const std::string& path);

// The 8-bit PNG level of a 6-bit VGA level, and back.
int pngLevelOf(int vgaLevel);
int vgaLevelOf(int pngLevel);
