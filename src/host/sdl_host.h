// The host with a real window, keyboard and sound (SDL2). SDL lives on the
// main thread: events, the window and its presentation at the display rate.
// The program runs on a thread of its own; the audio callback is the timer
// that drives the music player.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "device/host.h"

struct SdlState;

class SdlHost : public Host {
 public:
  static constexpr int kFramesPerSecond = 70;

  SdlHost();
  ~SdlHost() override;

  // Runs the program until it ends; returns its exit status.
  int run();

  void waitForInput() override;
  void waitFrame() override;
  void writeConsole(std::string_view bytes) override;
  bool stdoutIsTerminal() const override;
  bool consoleIsInteractive() const override;
  void discardTerminalKeys() override;
  void waitTerminalKey() override;
  void bell() override;
  bool closeRequested() const override { return closeRequested_.load(); }

 private:
  using Clock = std::chrono::steady_clock;

  // The first frame boundary after now; both threads keep the same frames.
  Clock::time_point nextFrame() const;
  void requestClose();
  void runEventLoop();

  const Clock::time_point epoch_ = Clock::now();
  std::atomic<bool> closeRequested_{false};
  std::atomic<bool> programEnded_{false};
  std::mutex waitLock_;
  std::condition_variable waitWake_;
  std::unique_ptr<SdlState> sdl_;
};
