// A key script played on a virtual clock of display frames: the next key,
// or one frame of a {wait N}, each time the program finds the keyboard
// buffer empty. The headless host plays its whole script this way; the
// window host plays a journal's keys this way before it hands the program
// the live keyboard (an undo).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/key_queue.h"
#include "device/speaker.h"
#include "host/keys/key_script.h"

class ScriptPlayer {
 public:
  explicit ScriptPlayer(ScriptItems items) : items_(std::move(items)) {}

  enum class Step { Key, Frame, End };
  // Takes script items up to the next key, handing each {snap} on the way
  // to snap; a wait gives one frame instead (the caller lets it pass). F1
  // and F2 (the window's help keys, which the program never sees) are
  // passed over.
  Step step(KeyEvent& key, const std::function<void(const SnapScreen&)>& snap = {});

 private:
  ScriptItems items_;
  std::optional<ScriptItem> item_;  // the item being carried out, if any
  long waited_ = 0;                 // frames already passed of the current {wait N}
};

// The virtual clock: whole timer ticks since the start, so the fraction of a
// tick per frame (about 8.32) never drifts.
struct VirtualClock {
  std::uint64_t frames = 0;
  std::uint64_t ticks = 0;
  // One frame passes; the speaker is ticked for it.
  void passFrame(Speaker& speaker);
};

// A script fed to the program as it looks at the keyboard (a host's replay
// of a journal): at each look the key queue holds the script's next key
// alone, or one frame of a wait passes on the script's own clock.
struct ScriptFeed {
  explicit ScriptFeed(ScriptItems items) : player(std::move(items)) {}
  // False at the end of the script, with nothing done.
  bool next(KeyQueue& keys, Speaker& speaker);

  ScriptPlayer player;
  VirtualClock clock;
};

// A host's replay of a run's keys before the run gets the live keyboard
// (the window's and the page's): a ScriptFeed of the script, then live()
// called once as it ends.
struct FirstReplay {
  // Feeds script from now on; an empty one feeds nothing (end() is due at once).
  void start(const std::string& script, std::function<void()> whenLive);
  // The feed's next look; false once the script is used up.
  bool next(KeyQueue& keys, Speaker& speaker) { return feed->next(keys, speaker); }
  void end();
  bool running() const { return feed.has_value(); }

  std::optional<ScriptFeed> feed;
  std::function<void()> live;
};
