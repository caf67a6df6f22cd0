#include "host/window/frame_changes.h"

#include <algorithm>
#include <cstring>

FrameChanges takeChanges(const FrameBuffer& frame, FrameSnapshot& shown) {
  std::lock_guard guard(frame.lock);
  shown.changes = frame.changes.load(std::memory_order_acquire);
  if (shown.mode != frame.mode || shown.width != frame.width || shown.height != frame.height ||
      shown.palette != frame.palette || shown.pixels.size() != frame.pixels.size()) {
    shown.mode = frame.mode;
    shown.width = frame.width;
    shown.height = frame.height;
    shown.pixels = frame.pixels;
    shown.palette = frame.palette;
    return everyRow(frame.height);
  }
  FrameChanges changes{frame.height, 0, false};
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width);
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* now = frame.pixels.data() + y * rowBytes;
    std::uint8_t* copy = shown.pixels.data() + y * rowBytes;
    if (std::memcmp(now, copy, rowBytes) == 0) continue;
    std::memcpy(copy, now, rowBytes);
    changes.first = std::min(changes.first, y);
    changes.end = y + 1;
  }
  if (changes.end == 0) changes.first = 0;
  return changes;
}
