#include "host/window/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "device/timer.h"
#include "host/window/quiet_stderr.h"

namespace {

constexpr int kAudioRate = 48000;
constexpr int kAudioBufferSamples = 512;

// Correction of a square wave's edge, so the tone has no aliasing grit.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// The audio callback is the system timer: it ticks the player every
// samplesPerTick samples (fraction kept) and sounds the current divisor.
void fillAudio(void* user, Uint8* stream, int length) {
  SdlAudio& audio = *static_cast<SdlAudio*>(user);
  auto* out = reinterpret_cast<Sint16*>(stream);
  const int count = length / static_cast<int>(sizeof(Sint16));
  if (audio.bellsRequested.exchange(0) > 0) {
    audio.bellSamplesLeft = static_cast<int>(audio.rate * sound::kBellSeconds);
  }
  const double highest = std::min(sound::kHighestToneHz, audio.rate * 0.45);
  for (int i = 0; i < count; ++i) {
    if (audio.untilTick <= 0.0) {
      audio.speaker->tick();
      audio.untilTick += audio.samplesPerTick;
    }
    audio.untilTick -= 1.0;
    const std::uint16_t divisor = audio.speaker->currentDivisor();
    const double hz = divisor == 0 ? 0.0 : double(timer::kInputHz) / divisor;
    const double toneStep = hz > highest ? 0.0 : hz / audio.rate;
    const double bellStep = audio.bellSamplesLeft > 0 ? sound::kBellHz / audio.rate : 0.0;
    if (audio.bellSamplesLeft > 0) --audio.bellSamplesLeft;
    const double value =
        audio.tone.next(toneStep, audio.rampStep) + audio.bell.next(bellStep, audio.rampStep);
    out[i] = static_cast<Sint16>(std::lround(value * sound::kVolume * 32767.0));
  }
}

// Sound needs a sound card, a sound server or a driver the user names.
// Without any, SDL's audio start only fails, slowly: ALSA's device watch
// thread holds the shut-down for up to 0.1 s, at every start of the program.
bool soundMayBeThere() {
  for (const char* named : {"SDL_AUDIODRIVER", "AUDIODEV", "PULSE_SERVER", "PIPEWIRE_REMOTE", "JACK_DEFAULT_SERVER"}) {
    if (std::getenv(named)) return true;
  }
  std::error_code ignored;
  if (std::filesystem::exists("/dev/snd", ignored) || std::filesystem::exists("/dev/dsp", ignored)) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime) return false;
  const std::filesystem::path sockets = runtime;
  return std::filesystem::exists(sockets / "pulse" / "native", ignored) ||
         std::filesystem::exists(sockets / "pipewire-0", ignored);
}

}  // namespace

double SquareVoice::next(double wantedStep, double rampStep) {
  if (wantedStep > 0.0) {
    if (level == 0.0) phase = 0.0;
    step = wantedStep;
    level = std::min(1.0, level + rampStep);
  } else {
    level = std::max(0.0, level - rampStep);
  }
  if (level == 0.0) return 0.0;
  double value = phase < 0.5 ? 1.0 : -1.0;
  value += polyBlep(phase, step);
  value -= polyBlep(std::fmod(phase + 0.5, 1.0), step);
  phase += step;
  if (phase >= 1.0) phase -= 1.0;
  return value * level;
}

// ALSA writes a dozen lines to standard error when it finds no sound card;
// without sound the program runs silently, so they are not let through.
void openAudio(SdlAudio& audio, Speaker& speaker) {
  if (!soundMayBeThere()) return;
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kAudioBufferSamples;
  wanted.callback = fillAudio;
  wanted.userdata = &audio;
  SDL_AudioSpec got{};
  SDL_AudioDeviceID device = 0;
  {
    const StandardErrorSilenced quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  }
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audio.speaker = &speaker;
  audio.rate = got.freq;
  audio.samplesPerTick = audio.rate * timer::kTickSeconds;
  audio.untilTick = audio.samplesPerTick;
  audio.rampStep = 1.0 / (audio.rate * sound::kRampSeconds);
  audio.device = device;
  SDL_PauseAudioDevice(device, 0);
}

void closeAudio(SdlAudio& audio) {
  if (audio.device == 0) return;
  SDL_CloseAudioDevice(audio.device);
  audio.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void ringBell(SdlAudio& audio) {
  if (audio.device != 0) audio.bellsRequested.fetch_add(1);
}
