/*
 * Draws a text box straight into a frame's pixels. The given lines are wrapped to the columns the
 * screen has room for, the box is sized and centred from the wrapped lines, and the glyphs are set
 * into it cell by cell. messageBox and drawHostMessage both wrap the same lines to the same width,
 * which is what makes the box fit its text.
 */
#include "host/replay/host_message.h"

#include <algorithm>

#include "device/font.h"

namespace {

constexpr int kCell = 8;
constexpr std::uint8_t kInk = 15;
constexpr std::uint8_t kPaper = 0;

ScreenMode graphicsModeOf(int width) { return width == kListingWidth ? ScreenMode::Vga12 : ScreenMode::Vga13; }

// The columns of text a line of the box holds on a screen that wide.
int columnsOn(int width) { return width / kCell - 2; }

// The highest bit of a font row is its leftmost pixel. Clear bits draw nothing, so the paper must
// be filled first, and the caller keeps the whole cell inside the frame.
void drawGlyph(FrameBuffer& frame, int x0, int y0, unsigned char c) {
  for (int row = 0; row < kCell; ++row) {
    for (int col = 0; col < kCell; ++col) {
      if (kFont8x8[c][row] & (0x80 >> col)) frame.pixels[(y0 + row) * frame.width + x0 + col] = kInk;
    }
  }
}

}  // namespace

std::vector<std::string> wrapLines(const std::vector<std::string>& lines, std::size_t columns) {
  std::vector<std::string> wrapped;
  for (std::string line : lines) {
    while (line.size() > columns) {
      // The search includes position columns itself, as a blank there leaves a line of just the
      // full width: "hello world" at 5 columns gives "hello" and "world".
      std::size_t cut = line.rfind(' ', columns);
      // A blank at position 0 is no place to cut, since it would give an empty line.
      if (cut == std::string::npos || cut == 0) cut = columns;
      wrapped.push_back(line.substr(0, cut));
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    wrapped.push_back(line);
  }
  return wrapped;
}

MessageBox messageBox(int width, int height, const std::vector<std::string>& given) {
  const int columns = columnsOn(width);
  const std::vector<std::string> lines = wrapLines(given, columns);
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, std::min(line.size(), std::size_t(columns)));
  // One cell of margin on each side, and a blank row around each line of text. On a 320 x 200
  // screen, 5 lines of at most 20 characters give a box of 176 x 88 at (72, 56).
  const int boxWidth = (static_cast<int>(longest) + 2) * kCell;
  const int boxHeight = (static_cast<int>(lines.size()) * 2 + 1) * kCell;
  return MessageBox{(width - boxWidth) / 2, std::max(0, (height - boxHeight) / 2), boxWidth, boxHeight};
}

bool drawHostMessage(FrameBuffer& frame, const std::vector<std::string>& given) {
  FrameWrite write(frame);
  if (frame.width <= 0 || frame.height <= 0) return false;
  frame.mode = graphicsModeOf(frame.width);
  const int columns = columnsOn(frame.width);
  const std::vector<std::string> lines = wrapLines(given, columns);
  const auto [left, top, boxWidth, boxHeight] = messageBox(frame.width, frame.height, given);
  // A box taller than the screen starts at row 0 and is cut off at the bottom.
  for (int y = top; y < std::min(frame.height, top + boxHeight); ++y) {
    for (int x = left; x < left + boxWidth; ++x) {
      const bool edge = y == top || y == top + boxHeight - 1 || x == left || x == left + boxWidth - 1;
      frame.pixels[y * frame.width + x] = edge ? kInk : kPaper;
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = top + kCell * (2 * static_cast<int>(i) + 1);
    // Only lines that fit with their full height are drawn.
    if (y + kCell > frame.height) break;
    for (std::size_t c = 0; c < std::min(lines[i].size(), std::size_t(columns)); ++c) {
      drawGlyph(frame, left + kCell * (1 + static_cast<int>(c)), y, static_cast<unsigned char>(lines[i][c]));
    }
  }
  return true;
}

std::vector<std::string> stopMessage(const std::string& stop, const std::string& command) {
  return {"The program stopped:", stop, "",
          command.empty() ? "Enter: start again" : "Enter: go on from before " + command, "Esc: close"};
}
