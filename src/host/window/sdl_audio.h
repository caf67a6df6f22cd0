// The window host's sound: a band-limited square wave for the speaker and
// the bell, made in SDL's audio callback, which is also the timer that ticks
// the music player.
#pragma once
#include <SDL.h>

#include <atomic>

#include "device/speaker.h"

// A square wave whose level ramps up at a note's start and down at its end;
// the phase runs on across buffers and pitch changes.
struct SquareVoice {
  double phase = 0.0;
  double step = 0.0;  // cycles per sample, kept while the level falls
  double level = 0.0;

  // The next sample; wantedStep 0 is silence.
  double next(double wantedStep, double rampStep);
};

struct SdlAudio {
  SDL_AudioDeviceID device = 0;  // 0 without sound
  Speaker* speaker = nullptr;
  double rate = 0.0;
  double samplesPerTick = 0.0;
  double untilTick = 0.0;  // samples left before the next timer tick
  double rampStep = 0.0;
  SquareVoice tone;
  SquareVoice bell;
  int bellSamplesLeft = 0;
  std::atomic<int> bellsRequested{0};
};

// Without a sound device the program runs silently (device stays 0); the
// host then ticks the speaker itself.
void openAudio(SdlAudio& audio, Speaker& speaker);
void closeAudio(SdlAudio& audio);
// Sounds the bell once, from any thread; nothing without sound.
void ringBell(SdlAudio& audio);
