// A host for unit tests: keys from a list, console output into a string,
// no window, and a clock that only moves when the program waits.
#pragma once
#include <deque>
#include <string>

#include "device/host.h"
#include "device/stop.h"

class FakeHost : public Host {
 public:
  std::string console;
  std::deque<KeyEvent> script;  // delivered one at a time when the program waits
  bool interactive = false;
  bool terminal = false;
  int bells = 0;
  int frames = 0;
  // A close request comes after this many looks at it; -1: never.
  mutable long closeAfterLooks = -1;

  void type(std::string_view text) {
    for (char c : text) script.push_back(KeyEvent{static_cast<std::uint8_t>(c), 0, false});
  }
  void typeScan(std::uint8_t scan) { script.push_back(KeyEvent{0, scan, false}); }

  void waitForInput() override {
    if (script.empty()) endProgram();
    keys.push(script.front());
    script.pop_front();
  }
  void waitFrame() override {
    ++frames;
    for (int i = 0; i < 8; ++i) speaker.tick();
  }
  void writeConsole(std::string_view bytes) override { console += bytes; }
  bool stdoutIsTerminal() const override { return terminal; }
  bool consoleIsInteractive() const override { return interactive; }
  void discardTerminalKeys() override {}
  void waitTerminalKey() override {
    if (!script.empty()) script.pop_front();
  }
  void bell() override { ++bells; }
  bool closeRequested() const override {
    if (closeAfterLooks < 0) return false;
    if (closeAfterLooks == 0) return true;
    --closeAfterLooks;
    return false;
  }
};

// The pixel at (x, y) of the frame buffer.
inline int pixelAt(const Host& host, int x, int y) {
  return host.frame.pixels[static_cast<std::size_t>(y) * host.frame.width + x];
}

// Runs f and returns the code of the ProgramStop it ends with, -1 if none.
template <typename F>
int stopCodeOf(F&& f) {
  try {
    f();
  } catch (const ProgramStop& stop) {
    return stop.code;
  }
  return -1;
}
