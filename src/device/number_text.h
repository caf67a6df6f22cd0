// How numbers are written on the screen and in data files: a sign position
// (blank or "-") and up to 7 significant digits, fixed or exponent form.
#pragma once
#include <cstdint>
#include <string>

#include "device/stop.h"

class Display;

std::string numberText(float v);
std::string numberTextInt16(std::int16_t v);

// numberText(v) and one blank at the text cursor (fit rule included), then a
// line end.
void printNumber(Display& display, float v, const Where& where = Where::current());
