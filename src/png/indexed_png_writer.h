// Screens as 8-bit indexed PNG files: each pixel's value is its colour index,
// the PLTE holds all 256 palette entries with each 6-bit level v written as
// round(v * 255 / 63).
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "device/frame_buffer.h"

// libpng's structs, which only the .cpp files see.
struct png_struct_def;
struct png_info_def;
struct PngFault;

// A snapshot of width 0 (the program never left text mode) gives a 320x200
// image of colour 0 with the snapshot's palette. Throws std::runtime_error
// when the file cannot be written.
void writeIndexedPng(const std::string& path, const FrameSnapshot& frame);

// The same file written a row of width indices at a time, in order, so no
// whole image need be held. Each step throws std::runtime_error ("cannot
// write NAME: reason") when the file cannot be written; a file that was
// not finished is removed. NAME is shownName, by default the path; an
// empty one leaves the name out ("cannot write: reason"), for a caller that
// names the file itself.
class IndexedPngWriter {
 public:
  IndexedPngWriter(const std::string& path, int width, int height, const std::array<Rgb6, 256>& palette,
                   const std::string& shownName);
  IndexedPngWriter(const std::string& path, int width, int height, const std::array<Rgb6, 256>& palette)
      : IndexedPngWriter(path, width, height, palette, path) {}
  ~IndexedPngWriter();
  IndexedPngWriter(const IndexedPngWriter&) = delete;
  IndexedPngWriter& operator=(const IndexedPngWriter&) = delete;
  void write(const std::uint8_t* row);
  // After the last row: the end of the file, which is then closed.
  void finish();

 private:
  void close();
  [[noreturn]] void fail(const std::string& reason);

  std::string path_;
  std::string failure_;  // "cannot write NAME: "
  std::FILE* file_ = nullptr;
  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  std::unique_ptr<PngFault> error_;
};

// The file from rows asked for one at a time, rowAt(y) giving width bytes;
// its messages name the file as shownName (IndexedPngWriter).
void writeIndexedPngRows(const std::string& path, int width, int height,
                         const std::array<Rgb6, 256>& palette,
                         const std::function<const std::uint8_t*(int y)>& rowAt,
                         const std::string& shownName);
