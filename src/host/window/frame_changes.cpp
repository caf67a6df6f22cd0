/*
 * Compares the frame buffer with the host's copy row by row, copies what differs and gathers
 * neighbouring changed rows into areas to redraw. A change of mode, size or palette replaces the
 * whole copy instead.
 */
#include "host/window/frame_changes.h"

#include <algorithm>
#include <cstring>

#include "device/row_difference.h"

std::optional<FrameChanges> takeChanges(const FrameBuffer& frame, FrameSnapshot& shown) {
  const std::unique_lock guard = lockIfFree(frame);
  if (!guard) return std::nullopt;
  shown.changes = frame.changes.load(std::memory_order_acquire);
  if (shown.mode != frame.mode || shown.width != frame.width || shown.height != frame.height ||
      shown.palette != frame.palette || shown.pixels.size() != frame.pixels.size()) {
    shown = lockedSnapshotOf(frame);
    return everything(frame.width, frame.height);
  }
  FrameChanges changes;
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width);
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* now = frame.pixels.data() + y * rowBytes;
    std::uint8_t* copy = shown.pixels.data() + y * rowBytes;
    // Skips unchanged rows, so the column search below runs only where a difference exists.
    if (std::memcmp(now, copy, rowBytes) == 0) continue;
    const ColumnRange columns = differingColumns(now, copy, frame.width);
    const ScreenArea row{columns.left, y, columns.right, y + 1};
    std::memcpy(copy + row.left, now + row.left, std::size_t(row.right - row.left));
    // Only a directly adjoining row extends the last area: columns [4, 8) in row 10 and [2, 6) in
    // row 11 become [2, 8) x [10, 12).
    if (!changes.areas.empty() && changes.areas.back().bottom == y) {
      ScreenArea& run = changes.areas.back();
      run.left = std::min(run.left, row.left);
      run.right = std::max(run.right, row.right);
      run.bottom = y + 1;
    } else {
      changes.areas.push_back(row);
    }
  }
  return changes;
}
