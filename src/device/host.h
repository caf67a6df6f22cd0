// The one seam between the program and the machine it runs on. The program
// thread calls these; the host shares its frame buffer, keyboard buffer and
// speaker with the program.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "device/frame_buffer.h"
#include "device/key_queue.h"
#include "device/speaker.h"

class Host {
 public:
  virtual ~Host() = default;

  FrameBuffer frame;
  KeyQueue keys;
  Speaker speaker;
  // The bytes the host's own files (a key journal) take on the file system
  // of a folder of the start folder; the folder listing counts them as free,
  // so that they never show in the program. Unset: none.
  std::function<std::uint64_t(const std::filesystem::path& folder)> ownFilesBytes;
  // Told before the program opens a file of the drive for writing, with its
  // path relative to the drive's root (there or not yet): a key journal
  // keeps the file as it was before the run first wrote over it. Unset: none.
  std::function<void(const std::filesystem::path& file)> beforeWrite;

  // The program found the keyboard buffer empty: wait until a key arrives or
  // the next display frame (headless: deliver the next scripted key or let one
  // frame of virtual time pass).
  virtual void waitForInput() = 0;
  // Let one display frame pass without delivering keys (waiting for music).
  virtual void waitFrame() = 0;

  // Standard output, the start-up text screen.
  virtual void writeConsole(std::string_view bytes) = 0;
  virtual bool stdoutIsTerminal() const = 0;
  // Both standard input and standard output are the console.
  virtual bool consoleIsInteractive() const = 0;
  // A key press read from the terminal without echo (text mode key wait).
  virtual void discardTerminalKeys() = 0;
  virtual void waitTerminalKey() = 0;

  // The console bell (character 7).
  virtual void bell() = 0;

  // The window was closed: the program ends as on Quit.
  virtual bool closeRequested() const = 0;
};
