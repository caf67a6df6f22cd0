// The host without a window: keys come from a script, time is a virtual
// clock of display frames (1/70 s) that drives the music, the console is
// standard output as plain text.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>

#include "device/host.h"
#include "device/plain_console.h"
#include "host/keys/script_player.h"

struct HeadlessOptions {
  // The key script, taken an item at a time as the program asks for keys;
  // none is an empty script.
  ScriptItems script;
  // The console counts as redirected (no terminal, no key prompt).
  bool redirected = false;
  // Receives one line per note-queue entry the player starts:
  // "tone DIVISOR TICKS" or "rest TICKS".
  std::ostream* toneLog = nullptr;
  // Standard output; nullptr means std::cout.
  std::ostream* console = nullptr;
  // Not 0 once the run is to close, as a window's close button asks: the
  // signal that asked.
  const std::atomic<int>* closingSignal = nullptr;
};

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HeadlessOptions options);

  void waitForInput() override;
  void waitFrame() override;
  void writeConsole(std::string_view bytes) override;
  bool stdoutIsTerminal() const override;
  bool consoleIsInteractive() const override;
  void discardTerminalKeys() override {}
  void waitTerminalKey() override;
  void bell() override;
  bool closeRequested() const override { return options_.closingSignal && options_.closingSignal->load() != 0; }

  // The script was used up while the program looked for a key.
  bool scriptEnded() const { return scriptEnded_; }
  std::uint64_t framesPassed() const { return clock_.frames; }
  std::uint64_t ticksPassed() const { return clock_.ticks; }

 private:
  // The script's next step, its snaps written on the way; a frame of a wait
  // is passed here.
  ScriptPlayer::Step step(KeyEvent& key);

  HeadlessOptions options_;
  std::ostream& console_;
  ScriptPlayer player_;
  VirtualClock clock_;
  PlainConsole plain_;
  bool scriptEnded_ = false;
};
