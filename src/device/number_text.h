// How numbers are written on the screen and in data files: a sign position
// (blank or "-") and up to 7 significant digits, fixed or exponent form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/stop.h"

// Room for the longest text of any float ("-1.234567E-45", 13 characters)
// or int16 ("-32768").
constexpr std::size_t kNumberTextMax = 16;

// Writes the text into out without a terminating zero and returns its
// length. Allocates nothing, so data files can write many lines cheaply.
std::size_t formatNumberText(float v, char (&out)[kNumberTextMax]);
std::size_t formatNumberTextInt16(std::int16_t v, char (&out)[kNumberTextMax]);

std::string numberText(float v);
std::string numberTextInt16(std::int16_t v);
