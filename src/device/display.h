// The screen: the start-up text mode (the terminal), VGA mode 13h (320x200,
// 256 colours, 40x25 cells of 8x8) and mode 12h (640x480, 16 colours, 80x30
// cells of 8x16). Every operation is visible at once: it writes straight into
// the host's frame buffer.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "device/frame_buffer.h"
#include "device/host.h"
#include "device/rounding.h"
#include "device/stop.h"

struct ModeShape;

class Display {
 public:
  explicit Display(Host& host);

  // mode is 0x13 or 0x12; the same mode again changes nothing.
  void setScreenMode(int mode, ErrorSite site);
  void clearScreen();
  void setTextColor(double colour, ErrorSite site);
  void setTextCursor(double row, double col, ErrorSite site);
  // Writes s (fit rule first) and ends the line.
  void printText(std::string_view s);
  // A number's text and one blank (fit rule included), then a line end.
  void printNumber(float v);
  void drawLine(double x1, double y1, double x2, double y2, double colour, ErrorSite site);
  // One pixel: what a line from (x, y) to (x, y) draws, without the
  // clipping set-up; off the screen it draws nothing.
  void setPixel(double x, double y, double colour, ErrorSite site);
  int readPixel(double x, double y, ErrorSite site);

  // A walk over many pixels row by row (Save, reload): readPixel and
  // setPixel along the row last started, with the frame held from the row's
  // first drawn pixel to its end (one change) and the close request looked at
  // once a row, not at every pixel.
  class RowWalk {
   public:
    explicit RowWalk(Display& display) : display_(display) {}
    ~RowWalk() { finishRow(); }
    RowWalk(const RowWalk&) = delete;
    RowWalk& operator=(const RowWalk&) = delete;

    // Lets the host have the frame, ends the program on a closed window as
    // setPixel does, and goes to row y.
    void startRow(double y, ErrorSite site);
    // -1 off the screen, as readPixel. No lock: the frame is written only on
    // this thread.
    int read(double x) const {
      const int px = roundToInt(x);
      return line_ && px >= 0 && px < width_ ? line_[px] : -1;
    }
    // As setPixel: the colour is checked even where nothing is drawn.
    void set(double x, double colour, ErrorSite site) {
      const int c = display_.drawColour(colour, site);
      const int px = roundToInt(x);
      if (!line_ || px < 0 || px >= width_) return;
      if (!write_) write_.emplace(display_.frame_);
      line_[px] = static_cast<std::uint8_t>(c);
    }

   private:
    void finishRow();

    Display& display_;
    std::optional<FrameWrite> write_;  // from the row's first drawn pixel on
    std::uint8_t* line_ = nullptr;     // none off the screen
    int width_ = 0;
  };
  void drawCircle(double x, double y, double radius, double colour, ErrorSite site);
  void restoreStartMode();

  // The text rules without the fit rule and without the final line end,
  // used by line entry and by printText itself.
  void fitToRow(std::size_t length);
  void writeChars(std::string_view s);
  void endLine();
  // Entry cursor: the cell at the text cursor combined with the text colour
  // by exclusive or (lower half of the cell only in insert mode). Calling it
  // twice restores the cell.
  void toggleEntryCursor(bool insert);
  // The console's own output onto a graphics screen (the fatal report):
  // CR, LF and printable characters at the text cursor.
  void consoleWrite(std::string_view bytes);

  // Copies w bytes into pixel row y from x on (image blit); the caller has
  // checked that they lie on the screen.
  void copyRow(int x, int y, const std::uint8_t* bytes, int w);
  // Puts the text cursor anywhere on the grid without the refusals of
  // setTextCursor (line entry's own moves).
  void moveTextCursor(int row, int col);
  // How often the text grid has scrolled, so line entry can follow its line.
  long scrollCount() const { return scrolls_; }

  ScreenMode mode() const { return mode_; }
  int textRow() const { return row_; }
  int textColumn() const { return col_; }
  int textColor() const { return textColor_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  ModeShape takeShape(ScreenMode mode);
  void enterMode(ScreenMode mode);
  // The caller holds the frame (a FrameWrite).
  void putCell(int row, int col, std::uint8_t ch);
  void scrollUp();
  void setPixelLocked(int x, int y, int colour);
  void requireGraphics(ErrorSite site) const;
  // A colour is a 16-bit integer: outside -32768..32767 it is an overflow.
  int drawColour(double colour, ErrorSite site) const {
    const int c = toInt16(colour, site);
    if (c == -1) return textColor_;
    return mode_ == ScreenMode::Vga12 ? (c & 15) : (c & 255);
  }

  Host& host_;
  FrameBuffer& frame_;
  ScreenMode mode_ = ScreenMode::Text;
  int columns_ = 80;
  int rows_ = 25;
  int cellHeight_ = 8;
  int row_ = 1;
  int col_ = 1;
  int textColor_ = 7;
  long scrolls_ = 0;
};
