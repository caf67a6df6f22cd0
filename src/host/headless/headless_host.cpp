#include "host/headless/headless_host.h"

#include <unistd.h>

#include <iostream>
#include <ostream>
#include <utility>

#include "png/indexed_png_writer.h"
#include "device/scan_codes.h"
#include "device/stop.h"
#include "device/timer.h"

namespace {

// F1 and F2, alone or with Shift, Ctrl or Alt, show the window's help: the
// window never hands them to the program, and neither does a script.
bool helpKey(const KeyEvent& key) {
  if (key.code != 0) return false;
  for (const std::uint8_t f1 : {scan::F1, scan::ShiftF1, scan::CtrlF1, scan::AltF1}) {
    if (key.scan == f1 || key.scan == f1 + 1) return true;
  }
  return false;
}

void logEntry(std::ostream& log, const NoteEntry& entry) {
  if (entry.sounding) {
    log << "tone " << entry.divisor << ' ' << entry.ticks << '\n';
  } else {
    log << "rest " << entry.ticks << '\n';
  }
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : options_(std::move(options)), console_(options_.console ? *options_.console : std::cout) {
  if (std::ostream* log = options_.toneLog) {
    speaker.setEntryStarted([log](const NoteEntry& entry) { logEntry(*log, entry); });
  }
}

HeadlessHost::Step HeadlessHost::step(KeyEvent& key) {
  for (;;) {
    if (!item_ && options_.script) item_ = options_.script();
    if (!item_) return Step::End;
    if (const auto* typed = std::get_if<KeyEvent>(&*item_)) {
      key = *typed;
      item_.reset();
      if (helpKey(key)) continue;
      return Step::Key;
    }
    if (const auto* snap = std::get_if<SnapScreen>(&*item_)) {
      writeIndexedPng(snap->path, snapshotOf(frame));
      item_.reset();
      continue;
    }
    const auto& wait = std::get<WaitFrames>(*item_);
    if (waited_ < wait.frames) {
      ++waited_;
      passFrame();
      return Step::Frame;
    }
    waited_ = 0;
    item_.reset();
  }
}

void HeadlessHost::waitForInput() {
  KeyEvent key;
  switch (step(key)) {
    case Step::Key:
      keys.push(key);
      return;
    case Step::Frame:
      return;
    case Step::End:
      scriptEnded_ = true;
      endProgram();
  }
}

void HeadlessHost::waitFrame() { passFrame(); }

void HeadlessHost::waitTerminalKey() {
  KeyEvent key;
  Step taken;
  do {
    taken = step(key);
  } while (taken == Step::Frame);
}

// The clock counts whole timer ticks since the start, so the fraction of a
// tick per frame (about 8.32) never drifts.
void HeadlessHost::passFrame() {
  ++frames_;
  std::uint64_t due = frames_ * timer::kInputHz / (timer::kTickDivisor * timer::kFramesPerSecond);
  for (; ticks_ < due; ++ticks_) speaker.tick();
}

void HeadlessHost::writeConsole(std::string_view bytes) {
  for (char c : bytes) writePlain(c);
}

// Drops ANSI control sequences (ESC '[' ... final byte 40h..7Eh); everything
// else is written as it is.
void HeadlessHost::writePlain(char c) {
  switch (escape_) {
    case Escape::None:
      if (c == '\x1b') {
        escape_ = Escape::Started;
      } else {
        console_.put(c);
      }
      return;
    case Escape::Started:
      if (c == '[') {
        escape_ = Escape::Sequence;
        return;
      }
      console_.put('\x1b');
      escape_ = Escape::None;
      writePlain(c);
      return;
    case Escape::Sequence:
      if (c >= 0x40 && c <= 0x7E) escape_ = Escape::None;
      return;
  }
}

bool HeadlessHost::stdoutIsTerminal() const { return isatty(1) && !options_.redirected; }

bool HeadlessHost::consoleIsInteractive() const {
  return isatty(0) && isatty(1) && !options_.redirected;
}

void HeadlessHost::bell() { console_.put('\x07'); }
