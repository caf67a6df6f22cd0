// All editor variables, one record for the whole run. Every number is a
// float, as the editor's values always were; the display rounds them.
#pragma once
#include <string>

#include "storage/save_box.h"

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
  std::string name;  // the name Save was given
  std::string key;
};
