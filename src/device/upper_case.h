// Upper case as file names and music strings use it: only the ASCII letters
// a..z change.
#pragma once
#include <string>
#include <string_view>

constexpr char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upperCase(c);
  return result;
}
