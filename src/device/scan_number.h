// The number syntax of typed answers and of data files.
#pragma once
#include <cstddef>
#include <string_view>

enum class NumberTarget { Single, Int16 };

struct ScanResult {
  double value = 0;     // the delivered value: a float's value, or the integer
  std::size_t end = 0;  // after the number and its type character, blanks skipped
  int error = 0;        // 0, 6 "Overflow" or 13 "Type mismatch"
};

ScanResult scanNumber(std::string_view text, std::size_t position, NumberTarget target);
