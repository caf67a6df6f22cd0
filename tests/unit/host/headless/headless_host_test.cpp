/*
 * Tests the host that runs the program from a script instead of a real keyboard and screen. The
 * script's items are taken as the program calls waitForInput. Time is virtual: it advances by
 * frames, in a script's wait or in waitFrame, and the tick clock and the speaker follow from it.
 * Console text and the tone log go to string streams that the tests read back. The last test runs
 * the whole editor and looks at what it leaves behind.
 */
#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "png/indexed_png_writer.h"
#include "png/png_reader.h"
#include "device/program.h"
#include "device/stop.h"
#include "editor/editor.h"
#include "temp_folder.h"

namespace {

// The options keep only the address of the console, so the stream must outlive the host; each test
// declares it before the host.
HeadlessOptions optionsFor(const std::string& script, std::ostream& console) {
  HeadlessOptions options;
  options.script = itemsOf(script);
  options.console = &console;
  return options;
}

TEST(HeadlessHostTest, DeliversOneKeyPerLookWithoutTimePassing) {
  std::ostringstream console;
  HeadlessHost host(optionsFor("ab", console));
  host.waitForInput();
  EXPECT_EQ(host.keys.take(), (KeyEvent{'a', 0x1E}));
  EXPECT_TRUE(host.keys.empty());
  host.waitForInput();
  EXPECT_EQ(host.keys.take(), (KeyEvent{'b', 0x30}));
  EXPECT_EQ(host.framesPassed(), 0u);
}

TEST(HeadlessHostTest, AWaitLetsItsFramesPassOnePerLook) {
  std::ostringstream console;
  HeadlessHost host(optionsFor("{wait 3}x", console));
  for (int look = 1; look <= 3; ++look) {
    host.waitForInput();
    EXPECT_TRUE(host.keys.empty()) << look;
    EXPECT_EQ(host.framesPassed(), std::uint64_t(look));
  }
  host.waitForInput();
  EXPECT_EQ(host.keys.take(), (KeyEvent{'x', 0x2D}));
  EXPECT_EQ(host.framesPassed(), 3u);
}

TEST(HeadlessHostTest, TheEndOfTheScriptEndsTheProgram) {
  std::ostringstream console;
  HeadlessHost host(optionsFor("q", console));
  host.waitForInput();
  // Taking the last item does not yet end the script. The end is found by the next look, which has
  // nothing to take and throws.
  EXPECT_FALSE(host.scriptEnded());
  try {
    host.waitForInput();
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::Quit);
  }
  EXPECT_TRUE(host.scriptEnded());
}

TEST(HeadlessHostTest, TakesTheScriptAnItemAtATimeAsTheProgramLooks) {
  std::ostringstream console;
  int taken = 0;
  HeadlessOptions options = optionsFor("", console);
  // Wraps the item source to count how often the host asks it. Nothing is fetched ahead: no call
  // on construction, one for the wait and one more for each key.
  options.script = [&taken, items = itemsOf("{wait 1}ab")] {
    ++taken;
    return items();
  };
  HeadlessHost host(std::move(options));
  EXPECT_EQ(taken, 0);
  host.waitForInput();  // the wait's frame
  EXPECT_EQ(taken, 1);
  host.waitForInput();  // the wait ends, a
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(host.keys.take(), (KeyEvent{'a', 0x1E}));
  host.waitForInput();
  EXPECT_EQ(taken, 3);
  EXPECT_THROW(host.waitForInput(), ProgramStop);
  EXPECT_THROW(host.waitForInput(), ProgramStop);  // the end stays the end
  EXPECT_TRUE(host.scriptEnded());
}

TEST(HeadlessHostTest, NoScriptIsAnEmptyOne) {
  std::ostringstream console;
  HeadlessOptions options;
  options.console = &console;
  HeadlessHost host(std::move(options));
  EXPECT_THROW(host.waitForInput(), ProgramStop);
  EXPECT_TRUE(host.scriptEnded());
}

TEST(HeadlessHostTest, ASnapWritesTheScreenAndTheSameLookGoesOn) {
  std::ostringstream console;
  std::string path = (std::filesystem::path(testing::TempDir()) / "snap.png").string();
  HeadlessHost host(optionsFor("{snap " + path + "}z", console));
  {
    std::lock_guard guard(host.frame.lock);
    host.frame.mode = ScreenMode::Vga13;
    host.frame.width = 320;
    host.frame.height = 200;
    host.frame.pixels.assign(320 * 200, 0);
    host.frame.pixels[5 * 320 + 7] = 42;
    host.frame.palette[42] = Rgb6{63, 0, 21};
  }
  host.waitForInput();
  EXPECT_EQ(host.keys.take(), (KeyEvent{'z', 0x2C}));
  FrameSnapshot snap = readIndexedPng(path);
  EXPECT_EQ(snap.pixels[5 * 320 + 7], 42);
  EXPECT_EQ(snap.palette[42].b, 21);
}

TEST(HeadlessHostTest, TheClockKeepsTheFractionOfATick) {
  std::ostringstream console;
  HeadlessHost host(optionsFor("", console));
  // 1,193,182 / 2048 / 70 = 8.323 ticks per frame.
  struct Case {
    int frames;
    std::uint64_t ticks;
  };
  int passed = 0;
  // The frame counts are totals, since passed carries on from case to case. Four frames make 33.29
  // ticks, shown as 33; dropping the fraction at each frame would give 4 * 8 = 32, and 56000
  // instead of 58260 after 7000 frames.
  for (auto [frames, ticks] : {Case{1, 8}, Case{3, 24}, Case{4, 33}, Case{70, 582}, Case{7000, 58260}}) {
    for (; passed < frames; ++passed) host.waitFrame();
    EXPECT_EQ(host.ticksPassed(), ticks) << frames;
  }
}

TEST(HeadlessHostTest, LogsEachEntryThePlayerStartsOnTheVirtualClock) {
  std::ostringstream console, tones;
  HeadlessOptions options = optionsFor("", console);
  options.toneLog = &tones;
  HeadlessHost host(std::move(options));
  // The fields are whether it sounds, the length in ticks and the divisor. The first tone runs to
  // tick 10, the rest to 15 and the last tone to 18, so the second frame, ending at tick 16, must
  // pass two entries at once and log both.
  host.speaker.push(NoteEntry{true, 10, 1140});
  host.speaker.push(NoteEntry{false, 5, 0});
  host.speaker.push(NoteEntry{true, 3, 903});
  host.speaker.start();
  EXPECT_EQ(tones.str(), "tone 1140 10\n");
  host.waitFrame();  // 8 ticks
  EXPECT_EQ(host.speaker.currentDivisor(), 1140);
  host.waitFrame();  // 16 ticks: the rest began at tick 10
  EXPECT_EQ(tones.str(), "tone 1140 10\nrest 5\ntone 903 3\n");
  EXPECT_EQ(host.speaker.currentDivisor(), 903);
}

TEST(HeadlessHostTest, TheConsoleIsPlainText) {
  std::ostringstream console;
  HeadlessHost host(optionsFor("", console));
  // The last sequence is cut between the two calls, "\x1b[0;3" and then "7m", so the host has to
  // remember that it is inside one. An ESC without a [ after it is kept, and bell() writes the
  // same 0x07 that the text may hold.
  host.writeConsole("\x1b[2J\x1b[1;1Hab\x1b[0;3");
  host.writeConsole("7mc\x07\r\n\x1bx");
  host.bell();
  EXPECT_EQ(console.str(), "abc\x07\r\n\x1bx\x07");
}

TEST(HeadlessHostTest, ATerminalKeyWaitTakesAScriptedKeyAndReturnsAtTheEnd) {
  std::ostringstream console;
  HeadlessHost host(optionsFor("{wait 2}k", console));
  // One call goes through the whole wait of two frames and drops the key that ends it. With the
  // script used up, the next call returns instead of throwing and leaves scriptEnded false.
  host.waitTerminalKey();
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(host.framesPassed(), 2u);
  host.waitTerminalKey();
  EXPECT_FALSE(host.scriptEnded());
}

TEST(HeadlessHostTest, ARedirectedConsoleIsNoTerminal) {
  std::ostringstream console;
  HeadlessOptions options = optionsFor("", console);
  options.redirected = true;
  HeadlessHost host(std::move(options));
  EXPECT_FALSE(host.stdoutIsTerminal());
  EXPECT_FALSE(host.consoleIsInteractive());
}

}  // namespace

namespace {

// The whole program on this host, in a folder with a 3x2 title image: the
// title takes one key, the editor screen stays in the frame after Quit.
TEST(HeadlessRunTest, TheEditorScreenIsLeftInTheFrameAfterQuit) {
  namespace fs = std::filesystem;
  TempFolder folder{"headless_run", {"pxdat"}};
  std::ofstream(folder / "pxdat" / "pentra2.dat", std::ios::binary)
      << " 4 \r\n 24 \r\n 2 \r\n 513 \r\n 1027 \r\n 1541 \r\n";

  std::ostringstream console, tones;
  HeadlessOptions options = optionsFor("{wait 10}xq", console);
  options.toneLog = &tones;
  options.redirected = true;
  HeadlessHost host(std::move(options));
  int status = runProgram(host, folder.path(), runEditor);

  EXPECT_EQ(status, 0);
  // The editor quit by itself on the scripted q; had the script run out first, this would be true.
  EXPECT_FALSE(host.scriptEnded());
  EXPECT_EQ(console.str().rfind("Please Wait\r\n", 0), 0u) << console.str();
  FrameSnapshot screen = snapshotOf(host.frame);
  EXPECT_EQ(screen.mode, ScreenMode::Text);
  ASSERT_EQ(screen.width, 320);
  ASSERT_EQ(screen.height, 200);
  auto pixel = [&](int x, int y) { return screen.pixels[std::size_t(y) * 320 + x]; };
  // The points lie on the edges of a rectangle from 5,25 to 314,165: its four corners, one point
  // of the top edge and one of the left. All must have colour 3, while the inside, tested at
  // 160,100, is 0.
  for (auto [x, y] : {std::pair{5, 25}, std::pair{314, 25}, std::pair{5, 165}, std::pair{314, 165},
                      std::pair{160, 25}, std::pair{5, 100}}) {
    EXPECT_EQ(pixel(x, y), 3) << x << "," << y;
  }
  EXPECT_EQ(pixel(160, 100), 0);
  EXPECT_EQ(tones.str().rfind("tone 1139 42\nrest 6\ntone 1015 42\n", 0), 0u) << tones.str();
}

}  // namespace
