// Error handling of the PNG reader and writer.
#pragma once
#include <png.h>

#include <cstdio>

// libpng reports errors by longjmp; the functions that set the jump point
// hold no C++ objects, so nothing is skipped by the jump. A PngFault is the
// error pointer: it holds libpng's message after a failure, and "out of
// memory" when the png struct could not even be made.
struct PngFault {
  char message[200] = "out of memory";
};

inline void onPngError(png_structp png, png_const_charp message) {
  auto* fault = static_cast<PngFault*>(png_get_error_ptr(png));
  std::snprintf(fault->message, sizeof fault->message, "%s", message);
  png_longjmp(png, 1);
}

inline void onPngWarning(png_structp, png_const_charp) {}
