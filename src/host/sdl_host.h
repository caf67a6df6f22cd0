// The host with a real window, keyboard and sound (SDL2). SDL lives on the
// main thread: events, the window and its presentation at the display rate.
// The program runs on a thread of its own; the audio callback is the timer
// that drives the music player.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "device/host.h"

struct SdlState;
struct SDL_KeyboardEvent;
struct SDL_SysWMmsg;
union SDL_Event;

class SdlHost : public Host {
 public:
  SdlHost();
  ~SdlHost() override;

  // Starts SDL, runs `program` (which runs the program on this host) on a
  // thread of its own and serves events and the window on this one until it
  // returns. Gives the program's exit status, or 1 when the window system
  // could not start or the window could not be shown.
  int run(const std::function<int()>& program);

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
  void programEnded();
  void takeCloseSignal();
  void onWindowError(bool destroyed);
  [[noreturn]] void endWithoutDisplay();
  int exitStatus() const;
  // Ends the process at once with the exit status, SDL left as it is.
  [[noreturn]] void endProcess() const;

  // The event loop (sdl_events.cpp), on the main thread.
  void runEventLoop();
  void handleEventsUntil(Clock::time_point deadline);
  void onEvent(const SDL_Event& event);
  void onWindowSystemEvent(const SDL_SysWMmsg& message);
  void onKeyDown(const SDL_KeyboardEvent& key);
  void onFrame();

  const Clock::time_point epoch_ = Clock::now();
  std::atomic<bool> closeRequested_{false};
  std::atomic<bool> programEnded_{false};
  std::mutex waitLock_;
  std::condition_variable waitWake_;
  std::unique_ptr<SdlState> sdl_;
};
