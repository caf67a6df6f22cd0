// The host in a web page (Emscripten). The program runs on the browser's
// main thread; its waits yield to the browser until the next display frame
// or a key, or, while nothing changes, until a key (Asyncify). The page
// draws the frame buffer on its canvas, plays the speaker through WebAudio
// and shows the console in a text panel; the page's own script
// (web/host_library.js) does the browser side.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/host.h"
#include "host/key_map/key_map.h"
#include "host/keys/script_player.h"
#include "host/replay/run_request.h"

class WebHost : public Host {
 public:
  WebHost();

  void waitForInput() override;
  void waitFrame() override;
  void writeConsole(std::string_view bytes) override;
  // The text panel is the terminal, with a keyboard: the page's keys.
  bool stdoutIsTerminal() const override { return true; }
  bool consoleIsInteractive() const override { return true; }
  void discardTerminalKeys() override;
  void waitTerminalKey() override;
  void bell() override;
  // An undo or redo that ends this run of the program.
  bool closeRequested() const override { return request_ != RunRequest::Nothing; }

  // Undo and redo (web_replay.cpp): the page asks with its keys and
  // buttons (requestRestart); a live run ends at once, and the program's
  // loop takes the request (takeRequest) and starts the next run.
  bool requestRestart(RunRequest request);
  RunRequest takeRequest();
  // Before the program starts: it takes script's keys first, on a virtual
  // clock, shown, heard and written nowhere; then live is called, the
  // screen shown and message told to the page. The page's keys wait in its
  // queue meanwhile.
  void replayFirst(const std::string& script, const std::string& message, std::function<void()> live);
  bool replaying() const { return replay_.running(); }
  // A message in the page's undo line for a moment ("Undone: circle").
  void showMessage(const std::string& message);
  // After a stop: the message over the program's last screen and the
  // page's panel, until the page answers: go on (true) or end.
  bool askGoOn(const std::vector<std::string>& message);

 private:
  // Yields to the browser until the next frame boundary, or until a key
  // arrives when wakeOnKey (only a key when idleUntilKey); then runs the
  // clock.
  void yieldToPage(bool wakeOnKey);
  // True when this wait may last until a key comes (notes the screen's
  // changes for the next wait).
  bool idleUntilKey(bool wakeOnKey);
  // Ticks the music player up to now and tells the page of every change of
  // the speaker's tone.
  void startClock(double nowMs);
  void runClock();
  void followTone(double atMs);
  // The PC key events of the page's oldest key event; any is false when
  // there was none.
  std::vector<KeyEvent> takePageKey(bool& any);
  // Moves the page's key events into the keyboard buffer.
  void takeKeys();
  // Shows the frame buffer on the canvas if it changed.
  void present();
  // The replay's next step for a program that found no key; false when the
  // replay is over (the program waits live).
  bool playReplay();
  void endReplay();

  double epochMs_ = 0;  // frame boundaries are counted from here
  bool clockRunning_ = false;
  double clockEpochMs_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint16_t toneDivisor_ = 0;
  std::uint64_t presented_ = ~std::uint64_t{0};
  std::uint64_t changesAtLastWait_ = ~std::uint64_t{0};
  KeyMapState keyMap_;
  FirstReplay replay_;
  std::string message_;  // told to the page once the replay is over
  bool liveRun_ = false;  // a run takes live keys: a request may end it
  RunRequest request_ = RunRequest::Nothing;
};
