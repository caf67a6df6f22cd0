// The page host's part in undo, redo and going on after a stop: the
// requests of the page's keys and buttons, the replay of a run's keys on a
// virtual clock before the program gets the page's keys, and the panel
// after a stop.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/replay/host_message.h"
#include "host/web/web_host.h"

// The page's side, in web/host_library.js.
extern "C" {
// A message for the page to show for a moment ("Undone: circle").
void web_message(const char* text);
// Shows the message (its lines) in the page's panel and returns once the
// page answers: 1 go on, 0 end.
int web_ask_go_on(const char* lines);
}

// Ends the run as a quit does; only a live run, one request at a time.
bool WebHost::requestRestart(RunRequest request) {
  if (!liveRun_) return false;
  liveRun_ = false;
  request_ = request;
  return true;
}

RunRequest WebHost::takeRequest() { return std::exchange(request_, RunRequest::Nothing); }

void WebHost::replayFirst(const std::string& script, const std::string& message, std::function<void()> live) {
  keys.clear();
  message_ = message;
  replay_.start(script, std::move(live));
  if (!replay_.running()) endReplay();
}

// The queue holds the script's keys alone.
bool WebHost::playReplay() {
  if (replay_.next(keys, speaker)) return true;
  endReplay();
  return false;
}

void WebHost::endReplay() {
  replay_.end();
  liveRun_ = true;
  if (!message_.empty()) showMessage(std::exchange(message_, {}));
}

void WebHost::showMessage(const std::string& message) { web_message(message.c_str()); }

// The message on black, as in the window: nothing behind it asks for a key
// already given. An end leaves the program's last screen on the canvas,
// without the message.
bool WebHost::askGoOn(const std::vector<std::string>& message) {
  keys.watch({});
  const ScreenMode lastMode = frame.mode;
  const std::vector<std::uint8_t> lastScreen = frame.pixels;
  {
    FrameWrite write(frame);
    std::fill(frame.pixels.begin(), frame.pixels.end(), std::uint8_t{0});
  }
  drawHostMessage(frame, message);
  present();
  std::string lines;
  for (const std::string& line : message) lines += line + "\n";
  const bool goOn = web_ask_go_on(lines.c_str()) != 0;
  if (!goOn) {
    {
      FrameWrite write(frame);
      frame.mode = lastMode;
      frame.pixels = lastScreen;
    }
    present();
  }
  return goOn;
}
