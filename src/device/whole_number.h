// A whole number written out in full (an optional '-', then digits, nothing
// else), as the tools around the program read them: key script items,
// command-line options, colour lists.
#pragma once
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

inline std::optional<long long> wholeNumber(std::string_view text,
                                            long long low = std::numeric_limits<long long>::min(),
                                            long long high = std::numeric_limits<long long>::max()) {
  long long value = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}
