// The PC's clocks: the programmable timer that sounds the speaker and ticks
// the background player, and the display's frame rate.
#pragma once
#include <cstdint>

namespace timer {

// The timer counts at 1,193,182 Hz: the speaker sounds 1,193,182 / divisor Hz
// and, while a tune plays, the timer ticks every kTickDivisor counts.
inline constexpr std::uint64_t kInputHz = 1193182;
inline constexpr std::uint64_t kTickDivisor = 2048;
inline constexpr double kTickSeconds = double(kTickDivisor) / double(kInputHz);

// The music works a note's divisor out as 1,193,180 / Hz (rounded down), the
// round figure its own arithmetic used, not from the true kInputHz: the
// divisors the player sounds depend on keeping the two apart.
inline constexpr int kMusicInputHz = 1193180;

// The display shows 70 frames a second; the hosts keep time in frames.
inline constexpr int kFramesPerSecond = 70;

}  // namespace timer
