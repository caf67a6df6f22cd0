// The host with a real window, keyboard and sound (SDL2). SDL lives on the
// main thread: events, the window and its presentation. The program runs on
// a thread of its own; the audio callback is the timer that drives the
// music player. The main thread sleeps while nothing changes: the program
// wakes it when it has changed the screen and waits (the window shows it at
// once), or at its first change while busy (shown once per display frame).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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
  // could not start or the window could not be shown. When another client
  // destroyed the window or the display connection was lost, the process
  // ends with that status as soon as `program` has returned: run does not.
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
  std::int64_t frameOf(Clock::time_point t) const;
  void requestClose();
  void programEnded();
  void onWindowError(bool destroyed);
  [[noreturn]] void endWithoutDisplay();
  int exitStatus() const;
  // Ends the process at once with the exit status, SDL left as it is.
  [[noreturn]] void endProcess() const;
  // On the program's thread: it waits now; a changed screen is shown at once.
  void programWaits();
  void wakeEventLoop();

  // The event loop (sdl_events.cpp), on the main thread.
  void runEventLoop();
  // The next time the loop must look at the clock, if any.
  std::optional<Clock::time_point> nextDeadline() const;
  void handleEventsUntil(std::optional<Clock::time_point> deadline);
  void onEvent(const SDL_Event& event);
  void onWindowSystemEvent(const SDL_SysWMmsg& message);
  void onKeyDown(const SDL_KeyboardEvent& key);
  void serve();
  bool screenChanged() const;
  void tickSilently(Clock::time_point now);
  // After a key went to the program: until it waits again, a few ms at most.
  void awaitKeyHandled(std::uint64_t waitsBefore);

  const Clock::time_point epoch_ = Clock::now();
  std::atomic<bool> closeRequested_{false};
  std::atomic<bool> programEnded_{false};
  std::atomic<bool> programWaiting_{false};
  std::atomic<std::uint64_t> wokenFor_{0};  // the change count a wait last woke the loop for
  std::uint64_t waits_ = 0;                 // under waitLock_: the program's waits so far
  std::atomic<bool> silentTicking_{false};  // without sound: the loop ticks the speaker each frame
  bool wakePending_ = false;                // under waitLock_: for the loop's wait without a window
  std::mutex waitLock_;
  std::condition_variable waitWake_;
  std::unique_ptr<SdlState> sdl_;
};
