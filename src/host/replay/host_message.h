// A message the host draws over the program's last screen (not the
// program: the program has ended), in the screen's own pixels: white text
// (colour 15) on black (colour 0) in a framed box in the middle, one line of
// the 8 x 8 font a row. A line longer than the screen is wrapped.
#pragma once
#include <string>
#include <vector>

#include "device/frame_buffer.h"

// The box of a message on a screen of width x height, in its pixels.
struct MessageBox {
  int left = 0, top = 0, width = 0, height = 0;
};
MessageBox messageBox(int width, int height, const std::vector<std::string>& lines);

// The last graphics screen shown again, with the message over it. A frame
// that never had a graphics screen is left alone (false).
bool drawHostMessage(FrameBuffer& frame, const std::vector<std::string>& lines);

// The lines cut to at most columns characters, at a blank where there is
// one (which is dropped), else within the word.
std::vector<std::string> wrapLines(const std::vector<std::string>& lines, std::size_t columns);

// The message after a stop: the stop itself (a report's line, "*Break*"),
// and the two keys.
std::vector<std::string> stopMessage(const std::string& stop, const std::string& command);
