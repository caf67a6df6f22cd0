// The PC speaker and the timer-driven background player: a ring of at most 38
// timed entries, worked through one timer tick (timer::kTickSeconds) at a
// time. playMusic fills it on the program thread; the host's clock calls tick().
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// How the hosts sound the speaker and the console's bell: square waves at
// kVolume of full scale, faded in and out over kRampSeconds so that no edge
// clicks. A tone above kHighestToneHz plays as silence; the bell is a
// kBellHz beep of kBellSeconds.
namespace sound {
inline constexpr double kVolume = 0.2;
inline constexpr double kRampSeconds = 0.0015;
inline constexpr double kHighestToneHz = 20000.0;
inline constexpr double kBellHz = 900.0;
inline constexpr double kBellSeconds = 0.12;
}  // namespace sound

struct NoteEntry {
  bool sounding = false;
  std::uint16_t ticks = 0;
  std::uint16_t divisor = 0;  // timer divisor; the tone is timer::kInputHz / divisor Hz
};

class Speaker {
 public:
  static constexpr int kCapacity = 38;

  // Adds an entry at the tail; false when the queue is full.
  bool push(const NoteEntry& entry);
  int queued() const;
  int soundingQueued() const;
  bool full() const;
  // Playback starts: the first entry sounds at once, and each tick() ends one
  // tick of it, so an entry of T ticks lasts exactly T calls of tick(). The
  // entry sounding now has left the queue. Starting while playing changes nothing.
  void start();
  bool playing() const;
  // Empties the queue and silences the speaker at once.
  void stop();

  // One timer tick of the player. Called by the host's clock.
  void tick();
  // The square wave's divisor now, 0 for silence.
  std::uint16_t currentDivisor() const { return divisor_.load(std::memory_order_acquire); }

  // Told of every entry as the player starts it (the headless tone log). The
  // listener runs under the speaker's lock, on whichever thread started the
  // entry (start() or tick()), so it must not call back into the Speaker.
  void setEntryStarted(std::function<void(const NoteEntry&)> listener);

 private:
  void startNextLocked();

  mutable std::mutex lock_;
  std::array<NoteEntry, kCapacity> ring_{};
  int head_ = 0;
  int count_ = 0;
  int sounding_ = 0;
  bool playing_ = false;
  bool current_ = false;        // an entry is sounding or resting now
  std::uint32_t remaining_ = 0;  // ticks left of the current entry
  std::atomic<std::uint16_t> divisor_{0};
  std::function<void(const NoteEntry&)> entryStarted_;
};
