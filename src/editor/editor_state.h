// All editor variables, one record for the whole run. Every number is a
// float, as the editor's values always were; the display rounds them.
#pragma once
#include <string>

#include "device/devices.h"
#include "storage/save_box.h"
#include "storage/title_image.h"

enum class DrawState { Idle = 1, Stretching = 2, Committing = 3 };

struct EditorState {
  float cursorX = 150, cursorY = 110;
  float anchorX = 150, anchorY = 110;
  float color = 3;
  DrawState drawState = DrawState::Idle;
  float under = 0;
  float step = 5;
  SaveBox saveBox;
  float radius = 0;
  float fillMode = 0;  // 0 shade, 1 flood
  float fillSpeed = 0;
  float border = 0;
  std::string name;
  std::string key;
};

// The places the command loop passes control to. Each entry runs and names
// the next one, so a session of any length runs in constant stack.
enum class Entry { Title, NewPicture, Rebuild, FrameStep, PollStep, Fill, Save, Load, Reload };

struct Editor {
  Devices& dev;
  EditorState s;
  std::string reloadPath;  // the picture Reload draws
};

Entry runTitle(Editor& ed);
Entry newPicture(Editor& ed);
Entry rebuild(Editor& ed);
Entry frameStep(Editor& ed);
Entry pollStep(Editor& ed);
Entry fill(Editor& ed);
Entry save(Editor& ed);
Entry load(Editor& ed);
Entry reload(Editor& ed);

void drawCanvasFrame(Display& display);

// A question in colour 6 on text row 4 from column col; the answer is typed
// on the row below.
float askNumber(Editor& ed, int col, std::string_view question);
// count blanks at (row, col): how the questions are cleared again.
void blankCells(Display& display, int row, int col, int count);

// Pixel colours 0 and 16 are both black: background to the fill, refused
// by the colour pick.
inline bool isBackground(float colour) { return colour == 0 || colour == 16; }
