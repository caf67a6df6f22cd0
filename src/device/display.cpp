#include "device/display.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "device/font.h"
#include "device/number_text.h"
#include "device/palette.h"
#include "device/rounding.h"

// In text mode width and height are 0, as there are no pixels, and only columns and rows count.
struct ModeShape {
  int width, height, columns, rows, cellHeight, highestTextColour;
};

namespace {

ModeShape shapeOf(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::Vga13: return {kScreenWidth, kScreenHeight, 40, 25, 8, 255};
    case ScreenMode::Vga12: return {kListingWidth, kListingHeight, 80, 30, 16, 15};
    case ScreenMode::Text: break;
  }
  return {0, 0, 80, 25, 1, 31};
}

// The standard colours in ANSI order, for the terminal.
constexpr int kAnsiOfColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The leading 0 resets the terminal first, so blinking from an earlier colour does not linger.
// Colour 12 gives "0;91"; colour 20 has base 4 and the blink code, so "0;5;31".
std::string ansiColour(int colour) {
  int base = colour & 15;
  int code = kAnsiOfColour[base & 7] + (base >= 8 ? 90 : 30);
  std::string s = "\x1b[0";
  if (colour >= 16) s += ";5";
  s += ";" + std::to_string(code) + "m";
  return s;
}

// Rounded to nearest, halves away from zero: the clipping's step.
long long divideRoundAway(__int128 num, __int128 den) {
  bool negative = (num < 0) != (den < 0);
  __int128 n = num < 0 ? -num : num;
  __int128 d = den < 0 ? -den : den;
  __int128 q = (2 * n + d) / (2 * d);
  return static_cast<long long>(negative ? -q : q);
}

}  // namespace

Display::Display(Host& host) : host_(host), frame_(host.frame) {}

void Display::requireGraphics(ErrorSite site) const {
  if (mode_ == ScreenMode::Text) stopWithError(error::IllegalFunctionCall, site);
}

void Display::setScreenMode(int mode, ErrorSite site) {
  ScreenMode wanted;
  if (mode == 0x13) {
    wanted = ScreenMode::Vga13;
  } else if (mode == 0x12) {
    wanted = ScreenMode::Vga12;
  } else {
    stopWithError(error::IllegalFunctionCall, site);
  }
  if (wanted == mode_) return;
  enterMode(wanted);
}

// The grid, cell and cursor of a mode just entered.
ModeShape Display::takeShape(ScreenMode mode) {
  // Sets only the display's own fields; the caller brings the frame into line under its lock.
  ModeShape shape = shapeOf(mode);
  mode_ = mode;
  columns_ = shape.columns;
  rows_ = shape.rows;
  cellHeight_ = shape.cellHeight;
  textColor_ = mode == ScreenMode::Text ? 7 : 15;
  row_ = 1;
  col_ = 1;
  return shape;
}

void Display::enterMode(ScreenMode mode) {
  const ModeShape shape = shapeOf(mode);
  // The memory first: without it ("Out of memory") the old mode stays as it
  // was, for the report.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(shape.width) * shape.height, 0);
  takeShape(mode);
  FrameWrite write(frame_);
  frame_.mode = mode;
  frame_.width = shape.width;
  frame_.height = shape.height;
  frame_.pixels = std::move(pixels);
  if (mode == ScreenMode::Vga13) {
    frame_.palette = defaultPalette();
  } else {
    frame_.palette = {};
    std::copy(standardColours().begin(), standardColours().end(), frame_.palette.begin());
  }
}

void Display::clearScreen() {
  row_ = 1;
  col_ = 1;
  if (mode_ == ScreenMode::Text) {
    // The program draws without the terminal's blinking cursor.
    if (host_.stdoutIsTerminal()) host_.writeConsole("\x1b[2J\x1b[H\x1b[?25l");
    return;
  }
  FrameWrite write(frame_);
  std::fill(frame_.pixels.begin(), frame_.pixels.end(), 0);
}

void Display::setTextColor(double colour, ErrorSite site) {
  int c = toInt16(colour, site);
  if (c < 0 || c > shapeOf(mode_).highestTextColour) {
    stopWithError(error::IllegalFunctionCall, site);
  }
  textColor_ = c;
  if (mode_ == ScreenMode::Text && host_.stdoutIsTerminal()) host_.writeConsole(ansiColour(c));
}

void Display::setTextCursor(double row, double col, ErrorSite site) {
  int r = toInt16(row, site);
  int c = toInt16(col, site);
  if (r < 1 || r > rows_ || c < 1 || c > columns_) {
    stopWithError(error::IllegalFunctionCall, site);
  }
  moveTextCursor(r, c);
}

// Clamps where setTextCursor stops with an error. Column columns_ + 1 is allowed: it means the row
// is full and the next character wraps first.
void Display::moveTextCursor(int row, int col) {
  row_ = std::clamp(row, 1, rows_);
  col_ = std::clamp(col, 1, columns_ + 1);
  if (mode_ == ScreenMode::Text && host_.stdoutIsTerminal()) {
    host_.writeConsole("\x1b[" + std::to_string(row_) + ";" + std::to_string(col_) + "H");
  }
}

void Display::printText(std::string_view s) {
  fitToRow(s.size());
  writeChars(s);
  endLine();
}

// The number's text and its blank in one buffer, with no string made.
void Display::printNumber(float v) {
  char number[kNumberTextMax];
  const std::size_t length = formatNumberText(v, number);
  char line[kNumberTextMax + 1];
  std::memcpy(line, number, length);
  line[length] = ' ';
  printText(std::string_view(line, length + 1));
}

void Display::fitToRow(std::size_t length) {
  // A text that does not fit in the rest of the row starts on a new one: at column 30 of 40 there
  // are 11 places, so 12 characters move down. At column 1 a new line would gain nothing, and a
  // longer text wraps in writeChars instead.
  if (col_ != 1 && length > static_cast<std::size_t>(columns_ - col_ + 1)) endLine();
}

void Display::writeChars(std::string_view s) {
  if (mode_ == ScreenMode::Text) {
    for (char ch : s) {
      if (col_ > columns_) endLine();
      host_.writeConsole(std::string_view(&ch, 1));
      ++col_;
    }
    return;
  }
  for (std::size_t next = 0; next < s.size();) {
    if (col_ > columns_) endLine();
    // The cells up to the line's end in one write of the frame: one change.
    const std::size_t run = std::min(s.size() - next, static_cast<std::size_t>(columns_ - col_ + 1));
    const FrameWrite write(frame_);
    for (std::size_t k = 0; k < run; ++k) putCell(row_, col_++, static_cast<std::uint8_t>(s[next + k]));
    next += run;
  }
}

// In graphics the last row is left out of the scrolling. With 25 rows, a line ended on row 23 goes
// to 24, while one ended on row 24 or 25 scrolls and leaves the cursor on 24.
void Display::endLine() {
  col_ = 1;
  if (mode_ == ScreenMode::Text) {
    host_.writeConsole("\r\n");
    if (row_ < rows_ - 1) ++row_;
    return;
  }
  if (row_ == rows_) row_ = rows_ - 1;
  if (row_ == rows_ - 1) {
    scrollUp();
  } else {
    ++row_;
  }
}

namespace {

// For each glyph row byte, its eight pixels as byte masks (FFh where the bit
// is set, bit 7 leftmost), so a row of a cell is written as one 8-byte word.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kGlyphRowMasks = [] {
  std::array<std::array<std::uint8_t, 8>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int gx = 0; gx < 8; ++gx) masks[bits][gx] = (bits & (0x80 >> gx)) ? 0xFF : 0;
  }
  return masks;
}();

// The ink where the glyph row has a bit, colour 0 elsewhere; inkWord is the
// ink in all eight bytes.
void putGlyphRow(std::uint8_t* line, std::uint8_t bits, std::uint64_t inkWord) {
  std::uint64_t mask;
  std::memcpy(&mask, kGlyphRowMasks[bits].data(), sizeof mask);
  const std::uint64_t row = mask & inkWord;
  std::memcpy(line, &row, sizeof row);
}

// A glyph of Height rows from `line` down, `width` bytes a pixel row; the
// rows unrolled, as the status text's cells are the hot path of a long run.
template <int Height>
void putGlyph(std::uint8_t* line, int width, const std::uint8_t (&glyph)[Height], std::uint64_t inkWord) {
#pragma GCC unroll 16
  for (int gy = 0; gy < Height; ++gy, line += width) putGlyphRow(line, glyph[gy], inkWord);
}

}  // namespace

void Display::putCell(int row, int col, std::uint8_t ch) {
  const int x0 = 8 * (col - 1);
  const int y0 = cellHeight_ * (row - 1);
  const std::uint64_t inkWord = 0x0101010101010101u * static_cast<std::uint8_t>(textColor_);
  const int width = frame_.width;
  std::uint8_t* line = &frame_.pixels[static_cast<std::size_t>(y0) * width + x0];
  if (cellHeight_ == 16) {
    putGlyph(line, width, kFont8x16[ch], inkWord);
  } else {
    putGlyph(line, width, kFont8x8[ch], inkWord);
  }
}

// Rows 1..R-1 move up one text row; row R is never touched.
void Display::scrollUp() {
  ++scrolls_;
  const std::size_t rowBytes = static_cast<std::size_t>(frame_.width) * cellHeight_;
  const std::size_t regionBytes = rowBytes * (rows_ - 1);
  FrameWrite write(frame_);
  std::uint8_t* base = frame_.pixels.data();
  std::copy(base + rowBytes, base + regionBytes, base);
  std::fill(base + regionBytes - rowBytes, base + regionBytes, 0);
}

// The caller must hold the frame's lock and call changed() afterwards. Points off the screen are
// ignored.
void Display::setPixelLocked(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) return;
  frame_.pixels[static_cast<std::size_t>(y) * frame_.width + x] = static_cast<std::uint8_t>(colour);
}

void Display::drawLine(double x1, double y1, double x2, double y2, double colour, ErrorSite site) {
  requireGraphics(site);
  const int c = drawColour(colour, site);
  long long px = roundToInt(x1), py = roundToInt(y1);
  long long qx = roundToInt(x2), qy = roundToInt(y2);
  const long long W = frame_.width, H = frame_.height;

  // Clipping: move an outside end point onto the boundary of its first flag
  // (left, right, top, bottom) until both lie on the screen.
  enum : int { Left = 1, Right = 2, Top = 4, Bottom = 8 };
  auto flags = [&](long long x, long long y) {
    return (x < 0 ? Left : 0) | (x > W - 1 ? Right : 0) | (y < 0 ? Top : 0) |
           (y > H - 1 ? Bottom : 0);
  };
  for (;;) {
    int fp = flags(px, py);
    int fq = flags(qx, qy);
    if (fp == 0 && fq == 0) break;
    if (fp & fq) return;
    if (fp == 0) {
      std::swap(px, qx);
      std::swap(py, qy);
      fp = fq;
    }
    if (fp & (Left | Right)) {
      long long b = (fp & Left) ? 0 : W - 1;
      py += divideRoundAway(static_cast<__int128>(qy - py) * (b - px), qx - px);
      px = b;
    } else {
      long long b = (fp & Top) ? 0 : H - 1;
      px += divideRoundAway(static_cast<__int128>(qx - px) * (b - py), qy - py);
      py = b;
    }
  }

  // Pixel selection: the minor coordinate moves on once the exact line lies
  // a quarter of a pixel past the current pixel (a quarter, not a half).
  if (qx < px) {
    std::swap(px, qx);
    std::swap(py, qy);
  }
  const long long dx = qx - px;
  const long long n = qy >= py ? qy - py : py - qy;
  const long long s = qy >= py ? 1 : -1;
  FrameWrite write(frame_);
  if (dx == 0) {
    for (long long y = std::min(py, qy); y <= std::max(py, qy); ++y) setPixelLocked(int(px), int(y), c);
  } else if (n < dx) {
    for (long long i = 0; i <= dx; ++i) {
      setPixelLocked(int(px + i), int(py + s * ((4 * i * n + 3 * dx) / (4 * dx))), c);
    }
  } else {
    for (long long j = 0; j <= n; ++j) {
      setPixelLocked(int(px + (4 * j * dx + 3 * n) / (4 * n)), int(py + s * j), c);
    }
  }
}

void Display::setPixel(double x, double y, double colour, ErrorSite site) {
  // The one step of the fill's long walk (Save and reload walk a RowWalk):
  // a closed window ends the program here as Quit does.
  if (host_.closeRequested()) endProgram();
  requireGraphics(site);
  const int c = drawColour(colour, site);
  const int px = roundToInt(x), py = roundToInt(y);
  if (px < 0 || py < 0 || px >= frame_.width || py >= frame_.height) return;
  FrameWrite write(frame_);
  setPixelLocked(px, py, c);
}

void Display::RowWalk::finishRow() {
  write_.reset();
  line_ = nullptr;
}

void Display::RowWalk::startRow(double y, ErrorSite site) {
  finishRow();
  letHostCopy(display_.frame_);
  display_.requireGraphics(site);
  if (display_.host_.closeRequested()) endProgram();
  const FrameBuffer& frame = display_.frame_;
  const int py = roundToInt(y);
  if (py >= 0 && py < frame.height) {
    line_ = display_.frame_.pixels.data() + static_cast<std::size_t>(py) * frame.width;
    width_ = frame.width;
  }
}

int Display::readPixel(double x, double y, ErrorSite site) {
  requireGraphics(site);
  int px = roundToInt(x);
  int py = roundToInt(y);
  // No lock: the frame is written only on this thread (as RowWalk::read).
  if (px < 0 || py < 0 || px >= frame_.width || py >= frame_.height) return -1;
  return frame_.pixels[static_cast<std::size_t>(py) * frame_.width + px];
}

void Display::drawCircle(double x, double y, double radius, double colour, ErrorSite site) {
  requireGraphics(site);
  const int c = drawColour(colour, site);
  if (toInt16(colour, site) < -1 || radius < 0) stopWithError(error::IllegalFunctionCall, site);
  if (std::nearbyint(radius) > 32767.0) stopWithError(error::Overflow, site);
  const long long r = roundToInt(radius);
  const long long cx = roundToInt(x), cy = roundToInt(y);
  // 213/256, not 5/6: the vertical squeeze of the 320x200 screen.
  auto scale = [&](long long v) { return mode_ == ScreenMode::Vga13 ? (v * 213 + 128) / 256 : v; };
  auto plot = [&](long long px, long long py) {
    if (px >= 0 && py >= 0 && px < frame_.width && py < frame_.height) setPixelLocked(int(px), int(py), c);
  };
  long long px = r, py = 0, d = 1 - r;
  FrameWrite write(frame_);
  for (;;) {
    const long long sy = scale(py), sx = scale(px);
    plot(cx + px, cy + sy);
    plot(cx - px, cy + sy);
    plot(cx + px, cy - sy);
    plot(cx - px, cy - sy);
    plot(cx + py, cy + sx);
    plot(cx - py, cy + sx);
    plot(cx + py, cy - sx);
    plot(cx - py, cy - sx);
    if (py >= px) break;
    if (d >= 0) {
      d = d - 2 * px + 2;
      --px;
    }
    d = d + 2 * py + 3;
    ++py;
  }
}

void Display::restoreStartMode() {
  if (mode_ != ScreenMode::Text) {
    takeShape(ScreenMode::Text);
    // The host shows text mode its own way (the window keeps its last
    // picture); the last graphics pixels stay in the frame buffer for a host
    // that wants them.
    FrameWrite write(frame_);
    frame_.mode = ScreenMode::Text;
  }
  if (host_.stdoutIsTerminal()) host_.writeConsole("\x1b[0m\x1b[?25h");
}

void Display::toggleEntryCursor(bool insert) {
  if (mode_ == ScreenMode::Text || col_ > columns_) return;
  const int x0 = 8 * (col_ - 1);
  const int y0 = cellHeight_ * (row_ - 1);
  const int first = insert ? cellHeight_ / 2 : 0;
  const auto ink = static_cast<std::uint8_t>(textColor_);
  FrameWrite write(frame_);
  for (int gy = first; gy < cellHeight_; ++gy) {
    std::uint8_t* line = &frame_.pixels[static_cast<std::size_t>(y0 + gy) * frame_.width + x0];
    for (int gx = 0; gx < 8; ++gx) line[gx] ^= ink;
  }
}

void Display::consoleWrite(std::string_view bytes) {
  if (mode_ == ScreenMode::Text) return;
  const int saved = textColor_;
  textColor_ = 15;
  for (char ch : bytes) {
    if (ch == '\r') {
      col_ = 1;
    } else if (ch == '\n') {
      // A line feed alone keeps the column, but endLine sets it to 1, so it is put back.
      const int col = col_;
      endLine();
      col_ = col;
    } else {
      writeChars(std::string_view(&ch, 1));
    }
  }
  textColor_ = saved;
}

void Display::copyRow(int x, int y, const std::uint8_t* bytes, int w) {
  FrameWrite write(frame_);
  std::copy(bytes, bytes + w, &frame_.pixels[static_cast<std::size_t>(y) * frame_.width + x]);
}
