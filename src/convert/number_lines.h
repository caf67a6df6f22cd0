// Checking that bytes are a file of numbers as the program writes them, one
// or more to a line, each line ending in CR LF, before the program's reader
// takes them: the reader accepts almost anything, the checker says what is
// wrong and where.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct NumberLines {
  std::size_t count = 0;  // numbers before the end of the data
  std::string problem;    // why the bytes are not such a file; "" when they are
};

NumberLines checkNumberLines(std::string_view bytes);
