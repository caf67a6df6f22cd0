// The frame the editor draws around the canvas, from its top-left to its
// bottom-right corner; pictures are placed inside it.
#pragma once

struct CanvasFrame {
  int left, top, right, bottom;
};

constexpr CanvasFrame kCanvasFrame{5, 25, 314, 165};

// The pixels inside the frame, the frame's own lines left out.
struct CanvasInterior {
  int left, top, width, height;
};

constexpr CanvasInterior kCanvasInterior{kCanvasFrame.left + 1, kCanvasFrame.top + 1,
                                         kCanvasFrame.right - kCanvasFrame.left - 1,
                                         kCanvasFrame.bottom - kCanvasFrame.top - 1};
