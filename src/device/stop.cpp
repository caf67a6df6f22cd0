#include "device/stop.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr std::array<std::pair<int, std::string_view>, 21> kMessages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {13, "Type mismatch"},
    {25, "Device fault"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

std::string_view baseName(std::string_view path) {
  auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

ErrorSite siteOf(const Where& where) {
  // FNV-1a of the file's base name: the same number in every build and run.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : baseName(where.file_name())) {
    hash = (hash ^ c) * 16777619u;
  }
  return ErrorSite{static_cast<std::uint16_t>(hash ^ (hash >> 16)),
                   static_cast<std::uint16_t>(where.line())};
}

std::string_view errorMessage(int code) {
  for (const auto& [number, text] : kMessages) {
    if (number == code) return text;
  }
  return "Unprintable error";
}

std::string reportLine(int code, ErrorSite site) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", site.module, site.call);
  std::string line(errorMessage(code));
  line += " in module PENTRA2  at address ";
  line += address;
  return line;
}

void stopWithError(int code, const Where& where) {
  throw ProgramStop{StopKind::Error, code, siteOf(where)};
}

void stopOnBreak() { throw ProgramStop{StopKind::Break, 0, {}}; }

void endProgram() { throw ProgramStop{StopKind::Quit, 0, {}}; }
