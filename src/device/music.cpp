#include "device/music.h"

#include <algorithm>
#include <array>
#include <optional>

#include "device/timer.h"
#include "device/upper_case.h"

namespace {

// Hz of C, C#, D, ... B in octave 6; lower octaves are shifted down from these.
constexpr std::array<int, 12> kTopOctaveHz{4186, 4435, 4699, 4978, 5274, 5588,
                                           5920, 6272, 6645, 7040, 7459, 7902};
// Semitones above C of the letters A to G.
constexpr std::array<int, 7> kLetterSemitone{9, 11, 0, 2, 4, 5, 7};

constexpr int kTopOctave = 6;
constexpr int kLowestHz = 37;
constexpr int kUnitsPerMinute = 96000;  // over tempo × length
constexpr int kMaxUnits = 65535;
constexpr int kMaxTicks = 65535;
constexpr int kMaxDigits = 5;

// Reads the commands of one tune; every malformed piece stops with error 5.
class TuneReader {
 public:
  TuneReader(std::string_view tune, ErrorSite site) : tune_(tune), site_(site) {}

  // Skips blanks and tabs; false at the end of the tune.
  bool nextCommand() {
    while (pos_ < tune_.size() && (tune_[pos_] == ' ' || tune_[pos_] == '\t')) ++pos_;
    return pos_ < tune_.size();
  }

  // The next character in upper case; the end of the tune is an error.
  char take() {
    if (pos_ == tune_.size()) fail();
    const char c = tune_[pos_++];
    return upperCase(c);
  }

  bool accept(char c) {
    if (pos_ == tune_.size() || tune_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // Up to five digits, of which the commands use only the low 8 bits.
  std::optional<int> number() {
    int value = 0;
    int digits = 0;
    while (digits < kMaxDigits && pos_ < tune_.size() && tune_[pos_] >= '0' &&
           tune_[pos_] <= '9') {
      value = value * 10 + (tune_[pos_++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value & 0xFF;
  }

  int numberIn(int low, int high) {
    const auto value = optionalNumberIn(low, high);
    if (!value) fail();
    return *value;
  }

  std::optional<int> optionalNumberIn(int low, int high) {
    const auto value = number();
    if (value && (*value < low || *value > high)) fail();
    return value;
  }

  int dots() {
    int count = 0;
    while (accept('.')) ++count;
    return count;
  }

  [[noreturn]] void fail() const { stopWithError(error::IllegalFunctionCall, site_); }

 private:
  std::string_view tune_;
  std::size_t pos_ = 0;
  ErrorSite site_;
};

int frequencyOf(int semitone, int octave) {
  const int shift = kTopOctave - octave;
  const int hz = kTopOctaveHz[semitone];
  if (shift == 0) return hz;
  return (hz >> shift) + ((hz >> (shift - 1)) & 1);
}

std::uint16_t divisorOf(int semitone, int octave, TuneReader& reader) {
  const int hz = frequencyOf(semitone, octave);
  if (hz < kLowestHz) reader.fail();
  return static_cast<std::uint16_t>(timer::kMusicInputHz / hz);
}

// Each dot adds half of the previous addition.
int unitsOf(int tempo, int length, int dots, TuneReader& reader) {
  int addition = kUnitsPerMinute / (tempo * length);
  int units = addition;
  for (int i = 0; i < dots; ++i) {
    addition /= 2;
    units += addition;
  }
  if (units > kMaxUnits) reader.fail();
  return units;
}

std::uint16_t ticksOf(int units) {
  return static_cast<std::uint16_t>(std::min(units + units / 2, kMaxTicks));
}

struct Split {
  int sound;
  int gap;
};

Split splitOf(int units, MusicSettings::Articulation articulation) {
  using enum MusicSettings::Articulation;
  Split split{units, 0};
  if (articulation == Normal) split = {units * 7 / 8, units / 8};
  if (articulation == Staccato) split = {units * 3 / 4, units / 4};
  split.sound = std::max(split.sound, 1);
  return split;
}

void setMode(MusicSettings& settings, char letter, TuneReader& reader) {
  using enum MusicSettings::Articulation;
  switch (letter) {
    case 'B': settings.background = true; break;
    case 'F': settings.background = false; break;
    case 'N': settings.articulation = Normal; break;
    case 'L': settings.articulation = Legato; break;
    case 'S': settings.articulation = Staccato; break;
    default: reader.fail();
  }
}

struct Pitch {
  int semitone;
  int octave;
};

// A letter with its sharp or flat; B sharp and C flat cross into the next or
// previous octave, which must exist.
Pitch letterPitch(char letter, int octave, TuneReader& reader) {
  int semitone = kLetterSemitone[letter - 'A'];
  if (reader.accept('#') || reader.accept('+')) {
    ++semitone;
  } else if (reader.accept('-')) {
    --semitone;
  }
  Pitch pitch{semitone, octave};
  if (semitone == 12) pitch = {0, octave + 1};
  if (semitone == -1) pitch = {11, octave - 1};
  if (pitch.octave < 0 || pitch.octave > kTopOctave) reader.fail();
  return pitch;
}

}  // namespace

void Music::playMusic(std::string_view tune, ErrorSite site) {
  TuneReader reader(tune, site);
  while (reader.nextCommand()) {
    const char command = reader.take();
    switch (command) {
      case 'M': setMode(settings_, reader.take(), reader); break;
      case 'O': settings_.octave = reader.numberIn(0, kTopOctave); break;
      case 'T': settings_.tempo = reader.numberIn(32, 255); break;
      case 'L': settings_.length = reader.numberIn(1, 64); break;
      case '<': settings_.octave = std::max(settings_.octave - 1, 0); break;
      case '>': settings_.octave = std::min(settings_.octave + 1, kTopOctave); break;
      case 'P': {
        const int length = reader.numberIn(1, 64);
        playRest(unitsOf(settings_.tempo, length, reader.dots(), reader));
        break;
      }
      case 'N': {
        const int note = reader.numberIn(0, 84);
        const int units = unitsOf(settings_.tempo, settings_.length, reader.dots(), reader);
        if (note == 0) {
          playRest(units);
        } else {
          playTone(divisorOf((note - 1) % 12, (note - 1) / 12, reader), units);
        }
        break;
      }
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': {
        const Pitch pitch = letterPitch(command, settings_.octave, reader);
        const int length = reader.optionalNumberIn(1, 64).value_or(settings_.length);
        const int units = unitsOf(settings_.tempo, length, reader.dots(), reader);
        playTone(divisorOf(pitch.semitone, pitch.octave, reader), units);
        break;
      }
      // "X" would run a substring named by a variable; a tune here has no
      // variables, so it is refused like any unknown command.
      default: reader.fail();
    }
  }
  if (host_.speaker.queued() > 0) host_.speaker.start();
  if (settings_.background) return;
  while (host_.speaker.queued() > 0) letOneFramePass();
}

void Music::stopMusic() { host_.speaker.stop(); }

void Music::playTone(std::uint16_t divisor, int units) {
  const Split split = splitOf(units, settings_.articulation);
  queue(NoteEntry{true, ticksOf(split.sound), divisor});
  if (split.gap > 0) queue(NoteEntry{false, ticksOf(split.gap), 0});
}

void Music::playRest(int units) { queue(NoteEntry{false, ticksOf(units), 0}); }

// A full queue starts playback and waits for the player to make room.
void Music::queue(const NoteEntry& entry) {
  while (!host_.speaker.push(entry)) {
    if (host_.speaker.playing()) {
      letOneFramePass();
    } else {
      host_.speaker.start();
    }
  }
}

void Music::letOneFramePass() {
  if (host_.closeRequested()) endProgram();
  host_.waitFrame();
}
