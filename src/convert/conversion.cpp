#include "convert/conversion.h"

std::string sizeText(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string counted(std::size_t n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

void refuse(const std::string& message) { throw std::runtime_error(message); }

void failOn(const std::filesystem::path& file, const std::string& text) {
  throw ConvertError{{file.string(), text}};
}
