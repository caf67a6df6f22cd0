#include "convert/number_lines.h"

#include <algorithm>

#include "device/data_file.h"
#include "device/scan_number.h"
#include "device/stop.h"

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

NumberLines checkNumberLines(std::string_view bytes) {
  NumberLines result;
  if (bytes.starts_with(kPngSignature)) {
    result.problem = "it is a PNG file";
    return result;
  }
  std::string_view data = bytes.substr(0, bytes.find(kEndOfData));
  for (char c : data) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\r' && c != '\n' && c != '\t') || byte >= 127) {
      result.problem = "it holds binary data";
      return result;
    }
  }
  for (std::size_t line = 1; !data.empty(); ++line) {
    std::size_t end = data.find("\r\n");
    std::string_view text = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 2);
    std::string where = "line " + std::to_string(line);
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      result.problem = where + " does not end in CR LF, which the program reads as a line end";
      return result;
    }
    std::size_t numbers = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t stop = std::min(text.find_first_of(" ,", start), text.size());
      std::string_view item = text.substr(start, stop - start);
      start = stop + 1;
      if (item.empty()) continue;
      ScanResult scan = scanNumber(item, 0, NumberTarget::Single);
      if (scan.error != 0) {
        result.problem = where + ": " + std::string(errorMessage(scan.error));
        return result;
      }
      if (scan.end != item.size()) {
        result.problem = where + " is not a number";
        return result;
      }
      ++numbers;
    }
    if (numbers == 0) {
      result.problem = where + " holds no number";
      return result;
    }
    result.count += numbers;
  }
  return result;
}
