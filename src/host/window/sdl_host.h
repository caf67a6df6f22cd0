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
#include <string>
#include <vector>

#include "device/host.h"
#include "device/plain_console.h"
#include "host/keys/script_player.h"
#include "host/replay/run_request.h"
#include "host/window/picture_scale.h"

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
  // A close, or an undo or redo that ends this run of the program.
  bool closeRequested() const override { return closeRequested_.load() || request_.load() != Request::Nothing; }

  // Undo and redo (sdl_replay.cpp): the host's keys F9 and F10 always, and
  // Ctrl+Z and Ctrl+Y when wantsRequest says so with fromCtrl set (the
  // program waits for a command). A request ends the running program; the
  // program's thread takes it (takeRequest) and starts the next run.
  using Request = RunRequest;
  // On the event thread: whether the request is to be made now. Unset: never.
  std::function<bool(Request, bool fromCtrl)> wantsRequest;
  // On the event thread, for a request not made: what the title says for a
  // moment ("Nothing to undo"), or nullopt when the key is the program's
  // (Ctrl+Z and Ctrl+Y) or does nothing (F9 and F10).
  std::function<std::optional<std::string>(Request, bool fromCtrl)> nothingToDo;
  Request takeRequest() { return request_.exchange(Request::Nothing); }
  // On the program's thread, before the program starts: it takes script's
  // keys first, on a virtual clock, shown, heard and written nowhere; then
  // live is called there, the screen shown, message put in the title for a
  // moment, and the program has the keyboard. Keys typed since the request
  // wait until then.
  void replayFirst(const std::string& script, const std::string& message, std::function<void()> live);
  bool replaying() const { return replaying_.load(); }
  // On the program's thread once the program has ended: message drawn over
  // its last screen, then a wait for Enter, F9 or Ctrl+Z (true: go on) or
  // Esc, a close or a request (false). False at once when there was no
  // graphics screen.
  // The title says so meanwhile: "Pentra 2 - stopped: Enter goes on, Esc closes".
  bool askGoOn(const std::vector<std::string>& message);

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
  // F9, F10, Ctrl+Z, Ctrl+Y: true when the key was the host's.
  bool onReplayKey(const SDL_KeyboardEvent& key);
  void requestRestart(Request request);
  // Keys go to the program, or wait while a replay runs.
  void pushKey(const KeyEvent& key);
  void pushHeldKeys();
  // The replay's next step for a program that found no key; false when the
  // replay is over (the program waits live).
  bool playReplay();
  void endReplay();
  void showPendingTitle();
  void setPendingTitle(const std::string& title, bool stays);
  // The host's message box the window darkens around, from the program's
  // thread (nullopt: none), and on the event thread into the video.
  void setMessageBox(const std::optional<Box>& box);
  void showMessageBox();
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

  // The replay, on the program's thread; replaying_ and liveRun_ read by the
  // event thread too.
  FirstReplay replay_;
  std::atomic<bool> replaying_{false};
  std::atomic<bool> liveRun_{false};  // a run takes live keys: a request may end it
  std::atomic<bool> askingGoOn_{false};  // askGoOn waits for its answer
  std::atomic<Request> request_{Request::Nothing};
  std::mutex titleLock_;
  // Under titleLock_: the title to show once the replay is over ("" the
  // plain one), and whether it stays until the next; the host's message
  // box while it shows, until the next run goes live.
  std::optional<std::string> pendingTitle_;
  bool pendingTitleStays_ = false;
  std::optional<Box> messageBox_;
  std::vector<KeyEvent> heldKeys_;    // event thread: typed while no run is live
  PlainConsole plain_;                // the console when standard output is no terminal
};
