/*
 * A thread waits for the signals in sigwait; the destructor sets the flag before waking it, so
 * that signal is not passed to close.
 */
#include "host/signals/close_on_signals.h"

#include <pthread.h>

#include <utility>

CloseOnSignals::CloseOnSignals(std::function<void(int signal)> close) {
  sigemptyset(&signals_);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&signals_, signal);
  // Blocked before the thread starts, which inherits the mask.
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  thread_ = std::thread([this, close = std::move(close)] {
    int signal = 0;
    while (sigwait(&signals_, &signal) == 0 && !ending_) close(signal);
  });
}

// A signal sent to the thread alone ends its wait.
CloseOnSignals::~CloseOnSignals() {
  ending_ = true;
  pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}
