// SIGTERM, SIGHUP and SIGINT close a run as a window's close does: blocked
// in the thread that makes a CloseOnSignals (and so in every thread it
// starts later), they are taken by a thread of its own, which calls close
// with the signal's number. The thread is joined when the object goes.
#pragma once
#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

class CloseOnSignals {
 public:
  explicit CloseOnSignals(std::function<void(int signal)> close);
  ~CloseOnSignals();
  CloseOnSignals(const CloseOnSignals&) = delete;
  CloseOnSignals& operator=(const CloseOnSignals&) = delete;

 private:
  sigset_t signals_{};
  std::atomic<bool> ending_{false};
  std::thread thread_;
};
