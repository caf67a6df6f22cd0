// The window host's own copy of the screen, brought up to date with the
// frame buffer: only the rows that differ are copied, and the host learns
// which ones to draw again.
#pragma once
#include "device/frame_buffer.h"

struct FrameChanges {
  int first = 0;  // screen rows [first, end) differ from the copy
  int end = 0;
  bool whole = false;  // mode, size or palette changed: every row is new

  bool any() const { return whole || first < end; }
};

// Every row of a screen `height` rows tall is to be drawn again.
inline FrameChanges everyRow(int height) { return FrameChanges{0, height, true}; }

// Updates `shown` from `frame` (under the frame's lock) and says what changed.
FrameChanges takeChanges(const FrameBuffer& frame, FrameSnapshot& shown);
