// Editor values are floats; wherever one is used as a coordinate, a colour,
// an index or a 16-bit integer it is rounded to nearest, halves to even.
#pragma once
#include <cmath>
#include <cstdint>

#include "device/stop.h"

// Rounded, halves to even, saturated far outside any screen so that
// absurd coordinates stay defined.
inline int roundToInt(double v) {
  // Whole numbers, by far the most common, are themselves.
  if (v > -1e9 && v < 1e9 && static_cast<double>(static_cast<int>(v)) == v) return static_cast<int>(v);
  if (std::isnan(v)) return 0;
  double r = std::nearbyint(v);
  if (r > 1e9) return 1'000'000'000;
  if (r < -1e9) return -1'000'000'000;
  return static_cast<int>(r);
}

// Rounded to a 16-bit integer; outside -32768..32767 stops with "Overflow".
inline std::int16_t toInt16(double v, ErrorSite site) {
  if (v >= -32768.0 && v <= 32767.0 && static_cast<double>(static_cast<int>(v)) == v) {
    return static_cast<std::int16_t>(v);
  }
  double r = std::nearbyint(v);
  if (!(r >= -32768.0 && r <= 32767.0)) stopWithError(error::Overflow, site);
  return static_cast<std::int16_t>(r);
}
