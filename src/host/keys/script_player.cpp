/*
 * Plays script items against the keyboard queue and a clock counted in frames. ScriptFeed asks
 * ScriptPlayer for a step, then either queues one key or lets one frame pass. FirstReplay wraps a
 * feed and hands over to a callback when it is ended.
 */
#include "host/keys/script_player.h"

#include <utility>

#include "device/scan_codes.h"
#include "device/timer.h"

namespace {

// F1 and F2, alone or with Shift, Ctrl or Alt, show the window's help: the
// window never hands them to the program, and neither does a script.
bool helpKey(const KeyEvent& key) {
  if (key.code != 0) return false;
  for (const std::uint8_t f1 : {scan::F1, scan::ShiftF1, scan::CtrlF1, scan::AltF1}) {
    // Relies on each F2 code following its F1 code directly.
    if (key.scan == f1 || key.scan == f1 + 1) return true;
  }
  return false;
}

}  // namespace

ScriptPlayer::Step ScriptPlayer::step(KeyEvent& key, const std::function<void(const SnapScreen&)>& snap) {
  for (;;) {
    if (!item_ && items_) item_ = items_();
    if (!item_) return Step::End;
    if (const auto* typed = std::get_if<KeyEvent>(&*item_)) {
      key = *typed;
      item_.reset();
      if (helpKey(key)) continue;
      return Step::Key;
    }
    if (const auto* shot = std::get_if<SnapScreen>(&*item_)) {
      if (snap) snap(*shot);
      item_.reset();
      continue;
    }
    const auto& wait = std::get<WaitFrames>(*item_);
    // {wait 2} gives Frame twice; the third call resets waited_ and goes on to the next item, so
    // {wait 0} gives no frame.
    if (waited_ < wait.frames) {
      ++waited_;
      return Step::Frame;
    }
    waited_ = 0;
    item_.reset();
  }
}

void VirtualClock::passFrame(Speaker& speaker) {
  ++frames;
  // Worked out from the total frames, not added up per frame: at about 8.32 ticks a frame, ticks
  // goes 8, 16, 24, 33.
  const std::uint64_t due = frames * timer::kInputHz / (timer::kTickDivisor * timer::kFramesPerSecond);
  for (; ticks < due; ++ticks) speaker.tick();
}

bool ScriptFeed::next(KeyQueue& keys, Speaker& speaker) {
  KeyEvent key;
  switch (player.step(key)) {
    case ScriptPlayer::Step::Key:
      keys.clear();
      keys.push(key);
      keys.waitEnded();
      return true;
    case ScriptPlayer::Step::Frame:
      keys.clear();
      clock.passFrame(speaker);
      keys.waitEnded();
      return true;
    case ScriptPlayer::Step::End: break;
  }
  return false;
}

void FirstReplay::start(const std::string& script, std::function<void()> whenLive) {
  live = std::move(whenLive);
  if (!script.empty()) feed.emplace(itemsOf(script));
}

void FirstReplay::end() {
  feed.reset();
  // The member is emptied before the call, so a second end() calls nothing.
  if (live) std::exchange(live, {})();
}
