#include "editor/editor.h"

#include "editor/entries.h"

namespace {

using namespace editor;

Entry run(Editor& ed, Entry entry) {
  switch (entry) {
    case Entry::Title: return runTitle(ed);
    case Entry::NewPicture: return newPicture(ed);
    case Entry::Rebuild: return rebuild(ed);
    case Entry::FrameStep: return frameStep(ed);
    case Entry::PollStep: return pollStep(ed);
    case Entry::Fill: return fill(ed);
    case Entry::Save: return save(ed);
    case Entry::Load: return load(ed);
    case Entry::Reload: return reload(ed);
  }
  return Entry::PollStep;
}

// The steps one after another until a stop ends them. Kept apart from
// runEditor, which holds the editor: no call here needs an exception's
// clean-up (on the page each such call goes through a script trampoline).
[[noreturn, gnu::noinline]] void runSteps(Editor& ed) {
  Entry entry = Entry::Title;
  for (;;) entry = run(ed, entry);
}

}  // namespace

void runEditor(Devices& dev) {
  Editor ed{dev, {}, {}};
  runSteps(ed);
}
