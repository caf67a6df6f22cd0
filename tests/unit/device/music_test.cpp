/*
 * Feeds tune strings to Music on a fake host and checks which tones and rests leave the speaker,
 * for how many ticks and with which divisor. Player ties the parts together: playMusic turns text
 * into queued entries, the speaker takes them up in order, and a callback logs each one as it
 * starts. Background tunes ("mb") are ticked onward by hand, while a foreground tune is advanced
 * inside playMusic and shows in host.frames. The last two tests drive a Speaker directly, where
 * entries must be pushed before start() and then ticked.
 */
#include "device/music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "test_site.h"

namespace {

struct Logged {
  bool sounding;
  int ticks;
  int divisor;
  // Compares all three fields, so a rest needs the same fixed divisor, 0, on the logged and the
  // expected side.
  bool operator==(const Logged&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Logged. A mismatch then reads "tone 1139 262" or "rest 37" instead of raw bytes.
void PrintTo(const Logged& e, std::ostream* os) {
  *os << (e.sounding ? "tone " + std::to_string(e.divisor) + " " : std::string("rest "))
      << e.ticks;
}

Logged tone(int divisor, int ticks) { return {true, ticks, divisor}; }
Logged rest(int ticks) { return {false, ticks, 0}; }

// The host is declared before music because members are initialised in declaration order and music
// is built from it. The callback holds the address of this Player, so a copied or moved one would
// still log into the old object.
struct Player {
  FakeHost host;
  Music music{host};
  std::vector<Logged> log;

  Player() {
    host.speaker.setEntryStarted([this](const NoteEntry& e) {
      log.push_back({e.sounding, e.ticks, e.sounding ? e.divisor : 0});
    });
  }

  // Ticks until the speaker falls silent; the number of ticks it took.
  int playOut() {
    int ticks = 0;
    while (host.speaker.playing()) {
      host.speaker.tick();
      ++ticks;
    }
    return ticks;
  }
};

// Uses a fresh Player per tune, so settings from one tune cannot affect the next. A tune that is
// accepted yields 0, which makes a missing stop show up as a wrong code in the caller.
int codeOfStop(std::string_view tune) {
  Player player;
  try {
    player.music.playMusic(tune, kTestSite);
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::Error);
    return stop.code;
  }
  return 0;
}

// One divisor per letter of the startup tune, in octave 4. A higher note has a smaller divisor,
// and an octave down roughly doubles it: c is 1139 here and 2281 in octave 3.
const std::vector<int> kStartupDivisors{1139, 1015, 904, 854, 760, 677, 603,
                                        677,  1015, 904, 854, 904, 1139};
constexpr std::string_view kStartupTune = "mbo4t160l18cdefgabadefec";

std::vector<Logged> startupEntries() {
  std::vector<Logged> entries;
  for (int divisor : kStartupDivisors) {
    entries.push_back(tone(divisor, 42));
    entries.push_back(rest(6));
  }
  return entries;
}

TEST(MusicTest, StartupTuneQueuesItsEntriesAndReturnsAtOnce) {
  // The upper-case spelling must give the very same entries, since letter case carries no meaning
  // in a tune.
  for (std::string_view tune : {kStartupTune, std::string_view("MBO4T160L18CDEFGABADEFEC")}) {
    SCOPED_TRACE(tune);
    Player player;
    player.music.playMusic(tune, kTestSite);
    EXPECT_EQ(player.host.frames, 0);
    EXPECT_TRUE(player.host.speaker.playing());
    // The first note is sounding already and has left the queue.
    EXPECT_EQ(player.host.speaker.queued(), 25);
    EXPECT_EQ(player.host.speaker.soundingQueued(), 12);
    EXPECT_EQ(player.host.speaker.currentDivisor(), 1139);
    // 13 notes of 42 + 6 ticks are 624 ticks.
    EXPECT_EQ(player.playOut(), 624);
    EXPECT_EQ(player.log, startupEntries());
    EXPECT_EQ(player.host.speaker.currentDivisor(), 0);
  }
}

TEST(MusicTest, EachEntrySoundsForExactlyItsTicks) {
  Player player;
  player.music.playMusic(kStartupTune, kTestSite);
  // Sampled once before the first tick and once after each, so 624 ticks give 625 samples; the
  // extra one is the final silence.
  std::vector<int> heard{player.host.speaker.currentDivisor()};
  while (player.host.speaker.playing()) {
    player.host.speaker.tick();
    heard.push_back(player.host.speaker.currentDivisor());
  }
  std::vector<int> expected;
  for (int divisor : kStartupDivisors) {
    expected.insert(expected.end(), 42, divisor);
    expected.insert(expected.end(), 6, 0);
  }
  expected.push_back(0);  // silence after the last tick
  EXPECT_EQ(heard, expected);
}

// Expected ticks follow from units at one and a half ticks each, with the fraction dropped: "mbc8"
// sounds 87 units, 130.5 and so 130 ticks, then rests 12 units, 18 ticks.
struct TuneCase {
  std::string_view tune;
  std::vector<Logged> entries;
};

// t120 l4: 200 units, sound 175 (262 ticks), gap 25 (37 ticks).
const TuneCase kTunes[] = {
    {"mbc", {tone(1139, 262), rest(37)}},
    {"mb c\t ", {tone(1139, 262), rest(37)}},
    {"mbc#", {tone(1075, 262), rest(37)}},
    {"mbc+", {tone(1075, 262), rest(37)}},
    {"mbd-", {tone(1075, 262), rest(37)}},
    {"mbf#b-", {tone(806, 262), rest(37), tone(639, 262), rest(37)}},
    {"mbb#", {tone(570, 262), rest(37)}},  // C of octave 5
    {"mbc-", {tone(1207, 262), rest(37)}},  // B of octave 3
    {"mbo2a", {tone(2711, 262), rest(37)}},  // 440 Hz
    {"mbo0c", {tone(18356, 262), rest(37)}},
    {"mbo6c", {tone(285, 262), rest(37)}},
    {"mb<c", {tone(2281, 262), rest(37)}},
    {"mbo0<c", {tone(18356, 262), rest(37)}},
    {"mbo6>c", {tone(285, 262), rest(37)}},
    {"mbc8", {tone(1139, 130), rest(18)}},  // 100 units: 87 + 12
    {"mbl8c4c", {tone(1139, 262), rest(37), tone(1139, 130), rest(18)}},
    {"mbc4.", {tone(1139, 393), rest(55)}},   // 300 units: 262 + 37
    {"mbc..", {tone(1139, 459), rest(64)}},   // 350 units: 306 + 43
    {"mbmsc", {tone(1139, 225), rest(75)}},   // 150 + 50
    {"mbmlc", {tone(1139, 300)}},             // 200, no gap
    {"mbmsmnc", {tone(1139, 262), rest(37)}},
    {"mbp4", {rest(300)}},
    {"mbp8.", {rest(225)}},                   // 150 units
    {"mbn0", {rest(300)}},
    {"mbn1", {tone(18356, 262), rest(37)}},   // C of octave 0
    {"mbn37", {tone(2281, 262), rest(37)}},   // C of octave 3
    {"mbn84", {tone(150, 262), rest(37)}},    // B of octave 6
    {"mbt255l64c", {tone(1139, 6)}},          // 5 units: sound 4, gap 0 not queued
    {"mbt300c", {tone(1139, 714), rest(102)}},  // tempo 300 acts as 44: 545 units
    {"MbO3C", {tone(2281, 262), rest(37)}},
};

TEST(MusicTest, TunesGiveTheirEntries) {
  for (const TuneCase& c : kTunes) {
    SCOPED_TRACE(c.tune);
    Player player;
    player.music.playMusic(c.tune, kTestSite);
    player.playOut();
    EXPECT_EQ(player.log, c.entries);
  }
}

TEST(MusicTest, SettingsCarryOverBetweenCalls) {
  Player player;
  player.music.playMusic("mbo2t240l8mlc", kTestSite);
  // Names no mode, octave, tempo or length, so whatever it plays comes from the settings the first
  // call left behind.
  player.music.playMusic("d", kTestSite);
  EXPECT_EQ(player.music.settings().octave, 2);
  EXPECT_EQ(player.music.settings().tempo, 240);
  EXPECT_EQ(player.music.settings().length, 8);
  EXPECT_TRUE(player.music.settings().background);
  player.playOut();
  // 50 units each, legato: 75 ticks.
  EXPECT_EQ(player.log, (std::vector<Logged>{tone(4554, 75), tone(4058, 75)}));
}

TEST(MusicTest, SecondCallWhilePlayingAppends) {
  Player player;
  player.music.playMusic("mbcd", kTestSite);
  // 100 ticks are fewer than the 262 of the first note, so the second call arrives while that note
  // still sounds and must neither cut it short nor jump the queue.
  for (int i = 0; i < 100; ++i) player.host.speaker.tick();
  player.music.playMusic("e", kTestSite);
  player.playOut();
  EXPECT_EQ(player.log, (std::vector<Logged>{tone(1139, 262), rest(37), tone(1015, 262),
                                             rest(37), tone(904, 262), rest(37)}));
}

TEST(MusicTest, SettingsOnlyQueueNothing) {
  Player player;
  player.music.playMusic("mbo3t200l16", kTestSite);
  EXPECT_FALSE(player.host.speaker.playing());
  EXPECT_TRUE(player.log.empty());
}

TEST(MusicTest, ForegroundReturnsWhenTheLastEntryHasBegun) {
  Player player;
  player.music.playMusic("c", kTestSite);
  // The gap after the note has started: 262 ticks of 8 per frame.
  EXPECT_EQ(player.host.frames, 33);
  // 33 frames are 264 ticks, two past the note's 262. The gap has therefore left the queue but is
  // still running, which is why playing() holds with nothing queued.
  EXPECT_EQ(player.host.speaker.queued(), 0);
  EXPECT_TRUE(player.host.speaker.playing());
  EXPECT_EQ(player.log, (std::vector<Logged>{tone(1139, 262), rest(37)}));
}

TEST(MusicTest, LongTuneWaitsForRoomAndKeepsItsOrder) {
  Player player;
  std::string tune = "mbt255l64";
  std::vector<Logged> expected;
  const int divisors[] = {1139, 1015, 904, 854, 760, 677, 603};
  // Six rounds give 42 notes of one entry each, as their gap is too short to be queued. That
  // already exceeds the 38 places, so even a background tune has to let frames pass until there is
  // room.
  for (int round = 0; round < 6; ++round) {
    tune += "cdefgab";
    for (int divisor : divisors) expected.push_back(tone(divisor, 6));
  }
  tune += "mnt120l4cdefgab";
  for (int divisor : divisors) {
    expected.push_back(tone(divisor, 262));
    expected.push_back(rest(37));
  }
  player.music.playMusic(tune, kTestSite);
  EXPECT_GT(player.host.frames, 0);
  player.playOut();
  EXPECT_EQ(player.log, expected);
}

TEST(MusicTest, MalformedTunesStopWithIllegalFunctionCall) {
  // Blanks may separate commands but not split one: "m b" and "o 4" fail. An accidental may cross
  // into the next octave, yet not beyond the lowest or highest note ("o0c-", "o6b#"). "t256" fails
  // although "t300" plays: less 256 they leave 0 and 44, and even 31 is too low.
  const std::string_view tunes[] = {
      "mx", "m", "m b", "o7", "o", "o 4", "t31", "t256", "t", "l0", "l65", "l", "z", "x",
      "c0", "c65", "n85", "n", "p0", "p65", "p", "o6b#", "o0c-", "c#-", "t000160",
      ";", "mb c d !",
  };
  for (std::string_view tune : tunes) {
    SCOPED_TRACE(tune);
    EXPECT_EQ(codeOfStop(tune), error::IllegalFunctionCall);
  }
}

TEST(MusicTest, NotesBeforeAnErrorStayQueued) {
  Player player;
  EXPECT_THROW(player.music.playMusic("mbcdz", kTestSite), ProgramStop);
  // Two notes with their gaps are queued, but the speaker is not started, because the stop comes
  // before the tune has been read to its end.
  EXPECT_EQ(player.host.speaker.queued(), 4);
  EXPECT_FALSE(player.host.speaker.playing());
}

TEST(MusicTest, StopSilencesAtOnce) {
  Player player;
  player.music.playMusic(kStartupTune, kTestSite);
  for (int i = 0; i < 10; ++i) player.host.speaker.tick();
  player.music.stopMusic();
  EXPECT_EQ(player.host.speaker.currentDivisor(), 0);
  EXPECT_FALSE(player.host.speaker.playing());
  EXPECT_EQ(player.host.speaker.queued(), 0);
  EXPECT_EQ(player.host.speaker.soundingQueued(), 0);
  // A further tick must not bring up another entry; the log keeps just the first note, which began
  // before the stop.
  player.host.speaker.tick();
  EXPECT_EQ(player.log.size(), 1u);
}

TEST(SpeakerTest, QueueHoldsThirtyEightEntries) {
  Speaker speaker;
  for (int i = 0; i < Speaker::kCapacity; ++i) {
    // Even indexes are tones and odd ones rests, so 38 entries hold 19 tones.
    EXPECT_TRUE(speaker.push({i % 2 == 0, 1, 100}));
  }
  EXPECT_TRUE(speaker.full());
  EXPECT_FALSE(speaker.push({true, 1, 100}));
  EXPECT_EQ(speaker.queued(), 38);
  EXPECT_EQ(speaker.soundingQueued(), 19);
  speaker.start();
  // Starting takes the first entry, a tone, out of the queue; this frees the place that the next
  // push needs.
  EXPECT_EQ(speaker.soundingQueued(), 18);
  EXPECT_TRUE(speaker.push({true, 1, 100}));
}

TEST(SpeakerTest, RestartsAfterRunningEmpty) {
  Speaker speaker;
  speaker.push({true, 2, 500});
  speaker.start();
  speaker.tick();
  EXPECT_EQ(speaker.currentDivisor(), 500);
  speaker.tick();
  EXPECT_FALSE(speaker.playing());
  speaker.push({true, 3, 700});
  // Once the speaker has run empty, neither a push nor a tick sets it going again; only start()
  // does.
  speaker.tick();
  EXPECT_EQ(speaker.currentDivisor(), 0);  // not started again yet
  speaker.start();
  EXPECT_EQ(speaker.currentDivisor(), 700);
}

}  // namespace
