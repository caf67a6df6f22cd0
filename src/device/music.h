// Tunes written as music strings, queued on the speaker's note queue.
#pragma once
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

  void playMusic(std::string_view tune, const Where& where = Where::current());
  void stopMusic();
  const MusicSettings& settings() const { return settings_; }

 private:
  Host& host_;
  MusicSettings settings_;
};
