// The window host's own copy of the screen, brought up to date with the
// frame buffer: only the pixels that differ are copied, and the host learns
// which parts to draw again.
#pragma once
#include <optional>
#include <vector>

#include "device/frame_buffer.h"

// Screen pixels [left, right) x [top, bottom).
struct ScreenArea {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct FrameChanges {
  // Each run of changed rows, top to bottom, with the columns that changed
  // in any of its rows.
  std::vector<ScreenArea> areas;
  bool whole = false;  // mode, size or palette changed: every pixel is new

  bool any() const { return !areas.empty(); }
};

// Every pixel of a width x height screen is to be drawn again.
inline FrameChanges everything(int width, int height) { return FrameChanges{{{0, 0, width, height}}, true}; }

// Updates `shown` from `frame` (under the frame's lock) and says what changed;
// nullopt, without waiting, while the program holds the frame (lockIfFree).
std::optional<FrameChanges> takeChanges(const FrameBuffer& frame, FrameSnapshot& shown);
