// The canvas of a screen as a picture file of the program: the bounds of
// the canvas frame and its interior, so that Load draws it where it was.
#pragma once
#include <filesystem>

#include "device/frame_buffer.h"

// Writes it at path (replacing a file there), through a temporary file
// renamed into place; a screen in text mode gives colour 0. Throws
// std::runtime_error ("cannot write PATH: reason") when it cannot; warns on
// standard error when Load cannot open a file of that name.
void writeCanvasPicture(const std::filesystem::path& path, const FrameSnapshot& screen);
