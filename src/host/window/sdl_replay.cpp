// The window host's part in undo, redo and going on after a stop: the host's
// keys that ask for them, the replay of a run's keys on a virtual clock
// before the program gets the keyboard, and the message after a stop.
#include <utility>

#include "device/scan_codes.h"
#include "host/replay/host_message.h"
#include "host/window/sdl_host.h"
#include "host/window/sdl_state.h"


bool SdlHost::onReplayKey(const SDL_KeyboardEvent& key) {
  SdlState& s = *sdl_;
  const bool ctrlOnly = (s.held.keys & KMOD_CTRL) && !(s.held.keys & (KMOD_ALT | KMOD_SHIFT));
  Request request = Request::Nothing;
  bool fromCtrl = false;
  if (key.keysym.scancode == SDL_SCANCODE_F9) {
    request = Request::Undo;
  } else if (key.keysym.scancode == SDL_SCANCODE_F10) {
    request = Request::Redo;
  } else if (ctrlOnly && (key.keysym.sym == SDLK_z || key.keysym.sym == SDLK_y)) {
    request = key.keysym.sym == SDLK_z ? Request::Undo : Request::Redo;
    fromCtrl = true;
  } else {
    return false;
  }
  // At the host's message after a stop, undoing the command that stopped
  // the program is going on from before it: Enter's answer.
  if (request == Request::Undo && askingGoOn_) {
    pushKey(KeyEvent{code::Enter, scan::Enter});
    return true;
  }
  if (wantsRequest && wantsRequest(request, fromCtrl)) {
    requestRestart(request);
    return true;
  }
  if (const std::optional<std::string> nothing = nothingToDo ? nothingToDo(request, fromCtrl) : std::nullopt) {
    setTitleMessage(s.video, *nothing);
    return true;
  }
  // At a question Ctrl+Z and Ctrl+Y are the program's.
  return !fromCtrl;
}

// Ends the run as a close does; only a live run, one request at a time.
void SdlHost::requestRestart(Request request) {
  if (!liveRun_.exchange(false)) return;
  {
    std::lock_guard guard(waitLock_);
    request_ = request;
  }
  waitWake_.notify_all();
  keys.wake();
}

// From a request to the live keyboard of the next run, keys wait here: the
// ending run and the replay take none of them.
void SdlHost::pushKey(const KeyEvent& key) {
  if (!liveRun_) {
    heldKeys_.push_back(key);
    return;
  }
  pushHeldKeys();
  keys.push(key);
}

void SdlHost::pushHeldKeys() {
  if (!liveRun_ || heldKeys_.empty()) return;
  for (const KeyEvent& key : heldKeys_) keys.push(key);
  heldKeys_.clear();
}

void SdlHost::replayFirst(const std::string& script, const std::string& message, std::function<void()> live) {
  keys.clear();
  setPendingTitle(message, false);
  replay_.start(script, std::move(live));
  if (!replay_.running()) {
    endReplay();
    return;
  }
  if (sdl_->audio.device != 0) SDL_PauseAudioDevice(sdl_->audio.device, 1);
  replaying_ = true;
}

// The queue holds the script's keys alone: a key the event thread pushed
// just as the run began is dropped.
bool SdlHost::playReplay() {
  if (replay_.next(keys, speaker)) return true;
  endReplay();
  return false;
}

void SdlHost::endReplay() {
  replay_.end();
  replaying_ = false;
  if (sdl_->audio.device != 0) SDL_PauseAudioDevice(sdl_->audio.device, 0);
  setMessageBox(std::nullopt);
  liveRun_ = true;
  wakeEventLoop();
}

void SdlHost::setPendingTitle(const std::string& title, bool stays) {
  std::lock_guard guard(titleLock_);
  pendingTitle_ = title;
  pendingTitleStays_ = stays;
}

// The event thread shows the title once the replay is over.
void SdlHost::showPendingTitle() {
  SdlState& s = *sdl_;
  if (replaying_ || !s.video.window) return;
  std::optional<std::string> title;
  bool stays = false;
  {
    std::lock_guard guard(titleLock_);
    title = std::exchange(pendingTitle_, std::nullopt);
    stays = pendingTitleStays_;
  }
  if (title) setTitleMessage(s.video, *title, stays);
}

void SdlHost::setMessageBox(const std::optional<Box>& box) {
  std::lock_guard guard(titleLock_);
  messageBox_ = box;
}

void SdlHost::showMessageBox() {
  SdlState& s = *sdl_;
  std::lock_guard guard(titleLock_);
  if (messageBox_ == s.video.messageBox) return;
  s.video.messageBox = messageBox_;
  s.video.redraw = true;
}

// The message covers the screen behind it, whose prompt was answered: its
// backdrop is there before the message is drawn, and stays until the next
// run shows its own screen.
bool SdlHost::askGoOn(const std::vector<std::string>& message) {
  keys.watch({});
  const MessageBox box = messageBox(frame.width, frame.height, message);
  setMessageBox(Box{box.left, box.top, box.width, box.height});
  if (!drawHostMessage(frame, message)) {
    setMessageBox(std::nullopt);
    return false;
  }
  setPendingTitle("stopped: Enter goes on, Esc closes", true);
  keys.clear();
  liveRun_ = true;
  askingGoOn_ = true;
  wakeEventLoop();
  const auto answered = [this](bool goOn) {
    askingGoOn_ = false;
    liveRun_ = false;
    return goOn;
  };
  for (;;) {
    if (closeRequested()) return answered(false);
    if (std::optional<KeyEvent> key = keys.take()) {
      if (key->code == code::Enter) return answered(true);
      if (key->code == code::Esc) return answered(false);
      continue;
    }
    keys.waitUntil(nextFrame());
  }
}
