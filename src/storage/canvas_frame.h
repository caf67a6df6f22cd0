// The frame the editor draws around the canvas, from its top-left to its
// bottom-right corner; pictures are placed inside it.
#pragma once

struct CanvasFrame {
  int left, top, right, bottom;
};

constexpr CanvasFrame kCanvasFrame{5, 25, 314, 165};
