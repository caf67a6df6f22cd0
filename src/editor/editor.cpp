#include "editor/editor.h"

#include "editor/entries.h"

namespace {

using namespace editor;

using Step = Entry (*)(Editor&);

Step stepOf(Entry entry) {
  switch (entry) {
    case Entry::Title: return runTitle;
    case Entry::NewPicture: return newPicture;
    case Entry::Rebuild: return rebuild;
    case Entry::FrameStep: return frameStep;
    case Entry::PollStep: return pollStep;
    case Entry::Fill: return fill;
    case Entry::Save: return save;
    case Entry::Load: return load;
    case Entry::Reload: return reload;
  }
  return pollStep;
}

// The steps one after another until a stop ends them. Kept apart from
// runEditor, which holds the editor: no call here needs an exception's
// clean-up (on the page each such call goes through a script trampoline).
// Each step is called through its address, so that the page's optimizer
// keeps it a function of its own, compiled when it first runs, not all of
// them at the title's start.
[[noreturn, gnu::noinline]] void runSteps(Editor& ed) {
  Entry entry = Entry::Title;
  for (;;) entry = stepOf(entry)(ed);
}

}  // namespace

void runEditor(Devices& dev) {
  Editor ed{dev, {}, {}};
  runSteps(ed);
}
