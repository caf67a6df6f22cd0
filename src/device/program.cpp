#include "device/program.h"

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "device/error_sites.h"
#include "device/host_file.h"

namespace {

constexpr const char* kBreakText = "*Break*";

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
    writeConsoleText(dev, kBreakText);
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

// Inside a catch: the stop for an exception that is not the program's own
// stop (a failure no device service caught), with the report that fits it.
// All of them name this one site.
ProgramStop unforeseenStop() {
  const auto stopWith = [](int code) { return ProgramStop{StopKind::Error, code, device::site::kUnforeseenFailure}; };
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return stopWith(error::OutOfMemory);
  } catch (const std::length_error&) {
    return stopWith(error::OutOfMemory);
  } catch (const std::system_error& failure) {  // std::filesystem::filesystem_error too
    const std::error_category& category = failure.code().category();
    const bool isErrno = category == std::generic_category() || category == std::system_category();
    return stopWith(isErrno ? errorCodeOf(failure.code().value(), HostStep::Transfer) : error::DeviceIoError);
  } catch (...) {
    return stopWith(error::InternalError);
  }
}

}  // namespace

int runProgram(Host& host, const std::filesystem::path& driveRoot,
               const std::function<void(Devices&)>& program, StopKind* stoppedBy, std::string* stopText) {
  Devices dev(host, driveRoot);
  ProgramStop stop{};
  try {
    program(dev);
    endProgram();
  } catch (const ProgramStop& thrown) {
    stop = thrown;
  } catch (...) {
    stop = unforeseenStop();
  }
  if (stoppedBy) *stoppedBy = stop.kind;
  if (stopText) {
    *stopText = stop.kind == StopKind::Error   ? reportLine(stop.code, stop.site)
                : stop.kind == StopKind::Break ? kBreakText
                                               : "";
  }
  closeDown(dev, stop);
  return 0;
}
