// The window host's event loop: SDL's events become key events, window
// changes and the close request; a changed screen is shown as soon as the
// program waits, or at the next frame while it is busy, at most once a frame.
#include <SDL_syswm.h>

#include <optional>

#include "device/timer.h"
#include "host/window/sdl_host.h"
#include "host/window/sdl_state.h"
#include "host/window/sdl_x11.h"

namespace {

HostKey hostKeyOf(const SDL_Keysym& keysym, const HeldModifiers& held) {
  return HostKey{keysym.sym, keysym.scancode, modifiersFor(held, keysym.mod)};
}

}  // namespace

void SdlHost::runEventLoop() {
  while (!programEnded_) {
    handleEventsUntil(nextDeadline());
    if (programEnded_) break;
    serve();
  }
}

std::optional<SdlHost::Clock::time_point> SdlHost::nextDeadline() const {
  const SdlState& s = *sdl_;
  std::optional<Clock::time_point> deadline = s.presentAt;
  auto before = [&](Clock::time_point t) {
    if (!deadline || t < *deadline) deadline = t;
  };
  // Without sound the loop is the music's timer, once a frame while it plays.
  if (s.audio.device == 0 && silentTicking_) before(nextFrame());
  if (s.video.titleBackAt) before(*s.video.titleBackAt);
  // The frame was held: another look soon, if the program does not hand it over first.
  if (frame.hostWaits) before(Clock::now() + std::chrono::milliseconds(1));
  return deadline;
}

// The events waiting, or else the next one or the deadline: SDL's own wait
// while a window is open (a wake is an event too); without a window SDL
// could only poll, and SDL's wake is a message to the window, lost once
// another client destroyed it: a plain wait that a wake ends.
void SdlHost::handleEventsUntil(std::optional<Clock::time_point> deadline) {
  SDL_Event event;
  bool handled = false;
  std::uint64_t waitsBefore = 0;
  {
    std::lock_guard guard(waitLock_);
    waitsBefore = waits_;
  }
  while (SDL_PollEvent(&event)) {
    onEvent(event);
    handled = true;
  }
  if (handled && !keys.empty()) awaitKeyHandled(waitsBefore);
  if (handled || programEnded_) return;
  if (sdl_->video.window && !sdl_->video.gone) {
    int ms = -1;
    if (deadline) {
      const auto left = *deadline - Clock::now();
      if (left <= Clock::duration::zero()) return;
      ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    if (SDL_WaitEventTimeout(&event, ms)) onEvent(event);
    while (SDL_PollEvent(&event)) onEvent(event);
  } else {
    std::unique_lock guard(waitLock_);
    auto woken = [&] { return wakePending_ || programEnded_.load(); };
    if (deadline) {
      waitWake_.wait_until(guard, *deadline, woken);
    } else {
      waitWake_.wait(guard, woken);
    }
    wakePending_ = false;
  }
}

void SdlHost::onEvent(const SDL_Event& event) {
  SdlState& s = *sdl_;
  switch (event.type) {
    case SDL_QUIT: requestClose(); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: requestClose(); break;
        // Keys held or let go meanwhile went to another window.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          s.keyMap = KeyMapState{};
          s.held = HeldModifiers{};
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          matchWindowSize(s.video);
          s.video.redraw = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: s.video.redraw = true; break;
        default: break;
      }
      break;
    case SDL_SYSWMEVENT: onWindowSystemEvent(*event.syswm.msg); break;
    case SDL_KEYDOWN:
      noteKey(s.held, event.key.keysym.sym, true);
      onKeyDown(event.key);
      break;
    case SDL_KEYUP:
      // Under X11 Alt's release is X's own (onWindowSystemEvent).
      if (s.x11Keys && (event.key.keysym.sym == SDLK_LALT || event.key.keysym.sym == SDLK_RALT)) break;
      noteKey(s.held, event.key.keysym.sym, false);
      if (std::optional<KeyEvent> key = mapKeyUp(s.keyMap, hostKeyOf(event.key.keysym, s.held))) pushKey(*key);
      break;
    case SDL_TEXTINPUT:
      for (const KeyEvent& key : mapTextInput(s.keyMap, event.text.text)) pushKey(key);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: s.video.redraw = true; break;
    default: break;
  }
}

// X's own key events carry the modifiers truly held, and Alt's own release
// ends an Alt + keypad number where it stands among the key events.
void SdlHost::onWindowSystemEvent(const SDL_SysWMmsg& message) {
  SdlState& s = *sdl_;
  if (x11WindowDestroyed(message, s.video.window)) {
    onWindowError(true);
  } else if (std::optional<SystemModifiers> system = x11KeyModifiers(message)) {
    if (noteSystemModifiers(s.held, *system) & KMOD_ALT) {
      const HostKey altRelease{SDLK_LALT, SDL_SCANCODE_LALT, s.held.keys};
      if (std::optional<KeyEvent> key = mapKeyUp(s.keyMap, altRelease)) pushKey(*key);
    }
  }
}

// F12 (screenshot) and Alt+Enter (fullscreen) are the host's own keys, and
// so are F1 and F2 with every key while their help shows, and the undo keys
// (onReplayKey); every other key goes to the key map.
void SdlHost::onKeyDown(const SDL_KeyboardEvent& key) {
  SdlState& s = *sdl_;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_F12:
      if (!key.repeat) saveScreenshot(s.video, frame);
      return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (s.held.keys & KMOD_ALT) {
        if (!key.repeat) toggleFullscreen(s.video);
        return;
      }
      break;
    default: break;
  }
  if (helpTakesKey(s.video.help, key.keysym.scancode, key.repeat)) {
    s.keyMap.textWanted = false;  // nor does the key's text reach the program
    s.video.redraw = true;
    return;
  }
  if (onReplayKey(key)) return;
  if (std::optional<KeyEvent> event = mapKeyDown(s.keyMap, hostKeyOf(key.keysym, s.held))) pushKey(*event);
}

// The key's result is shown without a round trip through SDL's wake.
void SdlHost::awaitKeyHandled(std::uint64_t waitsBefore) {
  constexpr auto kLongest = std::chrono::milliseconds(4);
  std::unique_lock guard(waitLock_);
  waitWake_.wait_for(guard, kLongest, [&] { return waits_ != waitsBefore || programEnded_.load(); });
}

bool SdlHost::screenChanged() const {
  return frame.changes.load() != sdl_->video.shown.changes || sdl_->video.redraw;
}

// Without sound the loop ticks the speaker, the ticks due since the start
// on the timer's own clock, but only while music plays: idle ticks change
// nothing, and music started since the loop last looked starts counting now.
void SdlHost::tickSilently(Clock::time_point now) {
  SdlState& s = *sdl_;
  const double elapsed = std::chrono::duration<double>(now - s.silentStart).count();
  const auto due = static_cast<std::int64_t>(elapsed / timer::kTickSeconds);
  if (!speaker.playing()) {
    s.silentTicks = due;
    silentTicking_ = false;
    return;
  }
  if (!silentTicking_) s.silentTicks = due;
  silentTicking_ = true;
  for (; s.silentTicks < due; ++s.silentTicks) speaker.tick();
}

void SdlHost::serve() {
  SdlState& s = *sdl_;
  const Clock::time_point now = Clock::now();
  endTitleMessage(s.video, now);
  // A replay shows nothing and is heard nowhere (its speaker runs on its own
  // clock); its end wakes the loop.
  if (replaying_) {
    s.presentAt.reset();
    return;
  }
  pushHeldKeys();
  if (s.audio.device == 0) tickSilently(now);
  if (s.video.failed || s.video.gone) return;
  if (s.video.screenshotWanted) saveScreenshot(s.video, frame);
  showMessageBox();
  const bool due = programWaiting_ || s.video.redraw || frame.hostWaits || (s.presentAt && now >= *s.presentAt);
  if (due && screenChanged() && frameOf(now) != s.presentedFrame && showFrame(s.video, frame)) {
    s.presentedFrame = frameOf(now);
    s.presentAt.reset();
    showPendingTitle();
    if (s.video.failed) {
      requestClose();
      return;
    }
  }
  // What is left is shown at the next frame. With nothing left the loop
  // sleeps until the program changes the screen (a change made just before
  // arming is seen by the second look).
  if (!screenChanged()) {
    s.presentAt.reset();
    frame.wakeArmed = true;
    if (!screenChanged()) return;
  }
  if (!s.presentAt) s.presentAt = nextFrame();
}
