// The emulated VGA memory: pixels and palette, written by the display on the
// program thread and read by the host that shows them.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

enum class ScreenMode : int { Text = 0, Vga12 = 0x12, Vga13 = 0x13 };

// The screen of mode 13h, the one pictures are drawn on. On a 4:3 display
// each of its pixels shows 6/5 as tall as it is wide.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
// The screen of mode 12h, the Load listing's.
constexpr int kListingWidth = 640;
constexpr int kListingHeight = 480;

struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;  // levels 0..63

  bool operator==(const Rgb6&) const = default;
};

struct FrameBuffer {
  // Held by the display while it writes (a FrameWrite) and by the host while
  // it copies; nothing else is locked while it is held.
  mutable std::mutex lock;
  ScreenMode mode = ScreenMode::Text;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height colour indices
  std::array<Rgb6, 256> palette{};
  // Bumped after every change of pixels, palette or mode, so a host presents
  // a frame only when something changed.
  std::atomic<std::uint64_t> changes{0};
  // A host that sleeps while the screen stays the same arms wakeArmed; the
  // next change disarms it and calls wakeHost (set before the program starts),
  // on the program thread with the lock released: the host's wake takes locks
  // of its own.
  std::atomic<bool> wakeArmed{false};
  std::function<void()> wakeHost;
  // Set by a host that found the frame held and did not wait for it (the
  // window's event thread never waits behind the program): the program lets
  // it have the frame between two rows of a long walk (letHostCopy).
  mutable std::atomic<bool> hostWaits{false};
};

// The frame's lock if nobody holds it, without waiting; else not owned, and
// the program is asked to let go of the frame soon.
inline std::unique_lock<std::mutex> lockIfFree(const FrameBuffer& frame) {
  std::unique_lock guard(frame.lock, std::try_to_lock);
  frame.hostWaits = !guard.owns_lock();
  return guard;
}

// Between two rows of a long walk, the frame let go: a host that found it
// held is woken and given a moment (2 ms at most) to take its copy.
inline void letHostCopy(FrameBuffer& frame) {
  if (!frame.hostWaits.load()) return;
  if (frame.wakeHost) frame.wakeHost();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
  while (frame.hostWaits.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  frame.hostWaits = false;
}

// One change of the frame: the lock is held while it lives; at its end the
// change is counted (under the lock, so that a copy and its count agree), the
// lock let go, and only then a sleeping host woken.
class FrameWrite {
 public:
  explicit FrameWrite(FrameBuffer& frame) : frame_(frame) { frame_.lock.lock(); }
  ~FrameWrite() {
    frame_.changes.fetch_add(1);
    frame_.lock.unlock();
    if (frame_.wakeArmed.load() && frame_.wakeArmed.exchange(false)) frame_.wakeHost();
  }
  FrameWrite(const FrameWrite&) = delete;
  FrameWrite& operator=(const FrameWrite&) = delete;

 private:
  FrameBuffer& frame_;
};

// A consistent copy for presenting or writing a PNG.
struct FrameSnapshot {
  ScreenMode mode = ScreenMode::Text;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::array<Rgb6, 256> palette{};
  std::uint64_t changes = 0;
};

// The copy, made by a caller that holds the frame's lock.
inline FrameSnapshot lockedSnapshotOf(const FrameBuffer& frame) {
  return FrameSnapshot{frame.mode, frame.width, frame.height, frame.pixels, frame.palette,
                       frame.changes.load(std::memory_order_acquire)};
}

inline FrameSnapshot snapshotOf(const FrameBuffer& frame) {
  std::lock_guard guard(frame.lock);
  return lockedSnapshotOf(frame);
}

// The copy if nobody holds the frame (lockIfFree).
inline std::optional<FrameSnapshot> snapshotIfFree(const FrameBuffer& frame) {
  const std::unique_lock guard = lockIfFree(frame);
  if (!guard) return std::nullopt;
  return lockedSnapshotOf(frame);
}
