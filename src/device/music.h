// Tunes written as music strings, queued on the speaker's note queue.
#pragma once
#include <cstdint>
#include <string_view>

#include "device/host.h"
#include "device/stop.h"

struct MusicSettings {
  bool background = false;
  enum class Articulation { Normal, Legato, Staccato } articulation = Articulation::Normal;
  int octave = 4;
  int tempo = 120;
  int length = 4;
};

class Music {
 public:
  explicit Music(Host& host) : host_(host) {}

  // Queues the tune's tones and starts them. Background mode returns once all
  // is queued, foreground mode once the last entry has begun. A malformed
  // command stops with error 5; what came before it stays queued.
  void playMusic(std::string_view tune, ErrorSite site);
  void stopMusic();
  const MusicSettings& settings() const { return settings_; }

 private:
  void playTone(std::uint16_t divisor, int units);
  void playRest(int units);
  void queue(const NoteEntry& entry);
  void letOneFramePass();

  Host& host_;
  MusicSettings settings_;
};
