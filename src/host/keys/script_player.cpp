#include "host/keys/script_player.h"

#include "device/timer.h"

ScriptPlayer::Step ScriptPlayer::step(KeyEvent& key, const std::function<void(const SnapScreen&)>& snap) {
  for (;;) {
    if (!item_ && items_) item_ = items_();
    if (!item_) return Step::End;
    if (const auto* typed = std::get_if<KeyEvent>(&*item_)) {
      key = *typed;
      item_.reset();
      return Step::Key;
    }
    if (const auto* shot = std::get_if<SnapScreen>(&*item_)) {
      if (snap) snap(*shot);
      item_.reset();
      continue;
    }
    const auto& wait = std::get<WaitFrames>(*item_);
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
  const std::uint64_t due = frames * timer::kInputHz / (timer::kTickDivisor * timer::kFramesPerSecond);
  for (; ticks < due; ++ticks) speaker.tick();
}
