/*
 * Feeds the program scripted keys and counts time in frames of a virtual clock. Waits for a key go
 * through step, which moves the script on, writes snaps as PNG files and passes a frame when the
 * script waits.
 */
#include "host/headless/headless_host.h"

#include <unistd.h>

#include <iostream>
#include <ostream>
#include <utility>

#include "png/indexed_png_writer.h"
#include "device/stop.h"

namespace {

void logEntry(std::ostream& log, const NoteEntry& entry) {
  if (entry.sounding) {
    log << "tone " << entry.divisor << ' ' << entry.ticks << '\n';
  } else {
    log << "rest " << entry.ticks << '\n';
  }
}

}  // namespace

// options_ is declared before console_ and player_, so both are built from the moved-in options.
// The toneLog and console streams must outlive the host.
HeadlessHost::HeadlessHost(HeadlessOptions options)
    : options_(std::move(options)),
      console_(options_.console ? *options_.console : std::cout),
      player_(options_.script) {
  if (std::ostream* log = options_.toneLog) {
    speaker.setEntryStarted([log](const NoteEntry& entry) { logEntry(*log, entry); });
  }
}

ScriptPlayer::Step HeadlessHost::step(KeyEvent& key) {
  const ScriptPlayer::Step taken =
      player_.step(key, [this](const SnapScreen& snap) { writeIndexedPng(snap.path, snapshotOf(frame)); });
  if (taken == ScriptPlayer::Step::Frame) clock_.passFrame(speaker);
  return taken;
}

// Takes a single script step, so a Frame step returns with no key queued.
void HeadlessHost::waitForInput() {
  KeyEvent key;
  switch (step(key)) {
    case ScriptPlayer::Step::Key:
      keys.push(key);
      return;
    case ScriptPlayer::Step::Frame:
      return;
    case ScriptPlayer::Step::End:
      scriptEnded_ = true;
      endProgram();
  }
}

void HeadlessHost::waitFrame() { clock_.passFrame(speaker); }

// The key that ends the wait is dropped, not queued; the script's end also just returns.
void HeadlessHost::waitTerminalKey() {
  KeyEvent key;
  while (step(key) == ScriptPlayer::Step::Frame) {
  }
}

void HeadlessHost::writeConsole(std::string_view bytes) {
  std::string plain;
  plain_.filter(bytes, plain);
  console_ << plain;
}

bool HeadlessHost::stdoutIsTerminal() const { return isatty(1) && !options_.redirected; }

bool HeadlessHost::consoleIsInteractive() const {
  return isatty(0) && isatty(1) && !options_.redirected;
}

// Goes straight to console_, past the filter that writeConsole applies.
void HeadlessHost::bell() { console_.put('\x07'); }
