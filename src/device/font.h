#pragma once
#include <cstdint>

// The built-in character font, one glyph for each code page 437 value.
// Bit 7 of each row byte is the leftmost pixel.
extern const std::uint8_t kFont8x8[256][8];
extern const std::uint8_t kFont8x16[256][16];
