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
#include "host/keys/key_script.h"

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
  std::uint64_t framesPassed() const { return frames_; }
  std::uint64_t ticksPassed() const { return ticks_; }

 private:
  enum class Step { Key, Frame, End };
  // Takes script items up to the next key, writing snaps on the way; a wait
  // lets one frame pass instead.
  Step step(KeyEvent& key);
  void passFrame();
  void writePlain(char c);

  HeadlessOptions options_;
  std::ostream& console_;
  std::optional<ScriptItem> item_;  // the item being carried out, if any
  long waited_ = 0;                 // frames already passed of the current {wait N}
  bool scriptEnded_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t ticks_ = 0;
  enum class Escape { None, Started, Sequence } escape_ = Escape::None;
};
