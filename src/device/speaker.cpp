/*
 * Plays queued notes in step with a timer: push appends to the ring, start takes out the first
 * entry, and tick counts it down and moves on to the next. The state is guarded by lock_; the
 * divisor is also atomic, so currentDivisor can read it without the lock. When the queue runs dry
 * the player stops itself, and entries pushed after that wait for another start.
 */
#include "device/speaker.h"

#include <utility>

bool Speaker::push(const NoteEntry& entry) {
  std::lock_guard guard(lock_);
  if (count_ == kCapacity) return false;
  // The tail wraps round the ring: with head_ 36 and count_ 5 the entry goes to slot 3.
  ring_[(head_ + count_) % kCapacity] = entry;
  ++count_;
  if (entry.sounding) ++sounding_;
  return true;
}

int Speaker::queued() const {
  std::lock_guard guard(lock_);
  return count_;
}

int Speaker::soundingQueued() const {
  std::lock_guard guard(lock_);
  return sounding_;
}

bool Speaker::full() const {
  std::lock_guard guard(lock_);
  return count_ == kCapacity;
}

void Speaker::start() {
  std::lock_guard guard(lock_);
  playing_ = true;
  if (!current_) startNextLocked();
}

bool Speaker::playing() const {
  std::lock_guard guard(lock_);
  return playing_;
}

void Speaker::stop() {
  std::lock_guard guard(lock_);
  head_ = 0;
  count_ = 0;
  sounding_ = 0;
  playing_ = false;
  current_ = false;
  remaining_ = 0;
  divisor_.store(0, std::memory_order_release);
}

void Speaker::tick() {
  std::lock_guard guard(lock_);
  if (!playing_) return;  // while playing, an entry is always current
  // The tick that ends an entry starts the next, so no tick falls between them.
  // An entry of 0 ticks lasts one.
  if (remaining_ > 1) {
    --remaining_;
  } else {
    startNextLocked();
  }
}

void Speaker::setEntryStarted(std::function<void(const NoteEntry&)> listener) {
  std::lock_guard guard(lock_);
  entryStarted_ = std::move(listener);
}

// The caller must already hold lock_; a std::mutex cannot be taken twice by one thread.
void Speaker::startNextLocked() {
  if (count_ == 0) {
    current_ = false;
    remaining_ = 0;
    playing_ = false;
    divisor_.store(0, std::memory_order_release);
    return;
  }
  const NoteEntry entry = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  if (entry.sounding) --sounding_;
  current_ = true;
  remaining_ = entry.ticks;
  divisor_.store(entry.sounding ? entry.divisor : 0, std::memory_order_release);
  if (entryStarted_) entryStarted_(entry);
}
