// What every conversion of pentra2-pic shares: the image it moves, and how a
// failure reaches the command line naming the file concerned.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "device/frame_buffer.h"
#include "device/stop.h"

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height colour indices, row by row
};

struct ImageSize {
  int width = 0;
  int height = 0;
};

inline const std::uint8_t* rowOf(const IndexedImage& image, int row) {
  return image.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width);
}

// The width x height image made of the rows rowAt(y) gives, asked for once
// each and in order.
IndexedImage imageOfRows(int width, int height, const std::function<const std::uint8_t*(int y)>& rowAt);

struct Point {
  int x = 0;
  int y = 0;
};

// A conversion that failed, or a warning about one: the file concerned and
// one line of text.
struct FileNote {
  std::string file;
  std::string text;
};
struct ConvertError : FileNote {};

std::string sizeText(long long width, long long height);

// "1 pixel value", "2 pixel values".
std::string counted(std::size_t n, const std::string& thing);

// A fault of the input found by the converter itself.
[[noreturn]] void refuse(const std::string& message);

[[noreturn]] void failOn(const std::filesystem::path& file, const std::string& text);

// Runs one step of a conversion, turning what it throws into a ConvertError
// about file.
template <typename Step>
auto onFile(const std::filesystem::path& file, Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const ProgramStop& stop) {
    failOn(file, std::string(errorMessage(stop.code)));
  } catch (const std::system_error& e) {
    failOn(file, e.code().message());
  } catch (const std::bad_alloc&) {
    failOn(file, "out of memory");
  } catch (const std::runtime_error& e) {
    failOn(file, e.what());
  }
}
