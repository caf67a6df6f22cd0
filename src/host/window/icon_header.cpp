// A build tool: the window's icon, a PNG, as the pixels the window host
// builds in (SDL alone reads no PNG).
//   icon_header ICON.png OUT.h
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "png/png_reader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_header ICON.png OUT.h\n");
    return 2;
  }
  try {
    const PngImage icon = readPngImage(argv[1]);
    std::ofstream out(argv[2]);
    out << "// Made at build time from the window's icon (icon_header.cpp): RGBA, row by row.\n"
        << "#pragma once\n#include <cstdint>\n\n"
        << "constexpr int kIconWidth = " << icon.width << ";\n"
        << "constexpr int kIconHeight = " << icon.height << ";\n"
        << "inline constexpr std::uint8_t kIconRgba[] = {";
    for (std::size_t i = 0; i < icon.rgba.size(); ++i) out << (i % 16 ? " " : "\n    ") << int(icon.rgba[i]) << ',';
    out << "\n};\n";
    return out.good() ? 0 : 1;
  } catch (const std::runtime_error& failure) {
    std::fprintf(stderr, "icon_header: %s\n", failure.what());
    return 1;
  }
}
