// Where two rows of pixels differ: the window's present sends only those
// columns, the timelapse's frames hold only them.
#pragma once
#include <cstdint>
#include <cstring>

// The columns [left, right) where two rows of `width` pixels differ, of
// which at least one does. Compared eight bytes at a time until a word
// differs.
struct ColumnRange {
  int left = 0;
  int right = 0;
};

inline ColumnRange differingColumns(const std::uint8_t* now, const std::uint8_t* before, int width) {
  using Word = std::uint64_t;
  constexpr int kWord = sizeof(Word);
  const auto wordAt = [](const std::uint8_t* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  };
  int left = 0;
  while (left + kWord <= width && wordAt(now + left) == wordAt(before + left)) left += kWord;
  while (now[left] == before[left]) ++left;
  int right = width;
  while (right - kWord >= left && wordAt(now + right - kWord) == wordAt(before + right - kWord)) right -= kWord;
  while (now[right - 1] == before[right - 1]) --right;
  return ColumnRange{left, right};
}
