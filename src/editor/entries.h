// The places the command loop passes control to. Each entry runs and names
// the next one, so a session of any length runs in constant stack.
#pragma once
#include <string>
#include <string_view>

#include "device/devices.h"
#include "editor/editor_state.h"

namespace editor {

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

}  // namespace editor
