#include "device/program.h"

#include <string>

namespace {

// What the operating system's console writes: standard output always, and
// the graphics screen at its text cursor when the console is the terminal.
void writeConsoleText(Devices& dev, std::string_view text) {
  dev.host.writeConsole(text);
  if (dev.display.mode() != ScreenMode::Text && dev.host.stdoutIsTerminal()) {
    dev.display.consoleWrite(text);
  }
}

void reportStop(Devices& dev, const ProgramStop& stop) {
  if (stop.kind == StopKind::Error) {
    writeConsoleText(dev, "\r\n" + reportLine(stop.code, stop.site) + "\r\n");
  } else if (stop.kind == StopKind::Break) {
    dev.keyboard.discardTypedAhead();
    dev.host.discardTerminalKeys();
    writeConsoleText(dev, "*Break*");
  }
}

// The key wait after a report; a closed window or the end of a key script
// also ends it.
void waitForAnyKey(Devices& dev) {
  for (int frame = 0; frame < 10; ++frame) dev.host.waitFrame();
  dev.keyboard.discardTypedAhead();
  dev.host.discardTerminalKeys();
  try {
    if (dev.display.mode() == ScreenMode::Text) {
      dev.host.waitTerminalKey();
    } else {
      dev.keyboard.waitKey();
    }
  } catch (const ProgramStop&) {
  }
}

void closeDown(Devices& dev, const ProgramStop& stop) {
  reportStop(dev, stop);
  // A picture still being written is unfinished: it is dropped, and the
  // file it was to replace stays.
  dev.file.abandonFile();
  dev.music.stopMusic();
  if (stop.kind != StopKind::Quit && dev.host.consoleIsInteractive()) {
    writeConsoleText(dev, "\r\nHit any key to return to system");
    waitForAnyKey(dev);
    writeConsoleText(dev, "\r\n");
  }
  dev.display.restoreStartMode();
}

}  // namespace

int runProgram(Host& host, const std::filesystem::path& driveRoot,
               const std::function<void(Devices&)>& program, StopKind* stoppedBy) {
  Devices dev(host, driveRoot);
  try {
    program(dev);
    endProgram();
  } catch (const ProgramStop& stop) {
    if (stoppedBy) *stoppedBy = stop.kind;
    closeDown(dev, stop);
  }
  return 0;
}
