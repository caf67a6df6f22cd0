// The keyboard buffer: key events pushed by the host, taken by the program.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

struct KeyEvent {
  std::uint8_t code = 0;  // character code, 0 for a key without one
  std::uint8_t scan = 0;  // PC keyboard scan code
  bool ctrlBreak = false;

  bool operator==(const KeyEvent&) const = default;
};

// Who takes a key: the program reading a command without waiting (the title,
// the command loop) or waiting for one (line entry, the key prompt).
enum class KeyReader { Poll, Wait };

// What a key journal is told, on the taking thread: every take and what it
// found, and every end of a wait in waitUntil.
struct KeyWatch {
  std::function<void(const std::optional<KeyEvent>&, KeyReader)> took;
  std::function<void()> waited;
};

class KeyQueue {
 public:
  // Set before the program starts.
  void watch(KeyWatch watch) { watch_ = std::move(watch); }

  void push(KeyEvent key) {
    {
      std::lock_guard guard(lock_);
      keys_.push_back(key);
      queued_.store(keys_.size(), std::memory_order_release);
    }
    arrived_.notify_all();
  }

  // An empty queue is seen without taking the lock (a poll finds it empty
  // before every key it gets).
  std::optional<KeyEvent> take(KeyReader reader = KeyReader::Wait) {
    std::optional<KeyEvent> key;
    if (queued_.load(std::memory_order_acquire) != 0) {
      std::lock_guard guard(lock_);
      if (!keys_.empty()) {
        key = keys_.front();
        keys_.pop_front();
        queued_.store(keys_.size(), std::memory_order_release);
      }
    }
    if (watch_.took) watch_.took(key, reader);
    return key;
  }

  bool empty() const { return queued_.load(std::memory_order_acquire) == 0; }

  void clear() {
    std::lock_guard guard(lock_);
    keys_.clear();
    queued_.store(0, std::memory_order_release);
  }

  // Sleeps until a key is queued, wake() is called or the deadline passes.
  void waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(lock_);
    arrived_.wait_until(guard, deadline, [&] { return !keys_.empty() || woken_; });
    woken_ = false;
    guard.unlock();
    waitEnded();
  }

  // Tells the watch that a wait for a key ended. waitUntil does; a host that
  // waits in its own way (the web page yields to the browser) calls it.
  void waitEnded() {
    if (watch_.waited) watch_.waited();
  }

  void wake() {
    {
      std::lock_guard guard(lock_);
      woken_ = true;
    }
    arrived_.notify_all();
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<KeyEvent> keys_;
  // keys_.size(), written under the lock, read without it.
  std::atomic<std::size_t> queued_{0};
  bool woken_ = false;
  KeyWatch watch_;
};
