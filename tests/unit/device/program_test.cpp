#include "device/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include "fake_host.h"
#include "temp_folder.h"
#include "test_site.h"

namespace {

namespace fs = std::filesystem;

TEST(Report, LineNamesMessageModuleAndSite) {
  EXPECT_EQ(reportLine(53, ErrorSite{0x0F3C, 0x1D8E}),
            "File not found in module PENTRA2  at address 0F3C:1D8E");
  EXPECT_EQ(reportLine(200, ErrorSite{0, 1}), "Unprintable error in module PENTRA2  at address 0000:0001");
  const std::vector<std::pair<int, std::string_view>> messages = {
      {5, "Illegal function call"}, {6, "Overflow"}, {7, "Out of memory"}, {9, "Subscript out of range"},
      {13, "Type mismatch"}, {25, "Device fault"}, {52, "Bad file name or number"}, {53, "File not found"},
      {54, "Bad file mode"}, {55, "File already open"}, {57, "Device I/O error"}, {61, "Disk full"},
      {62, "Input past end of file"}, {64, "Bad file name"}, {67, "Too many files"},
      {68, "Device unavailable"}, {70, "Permission denied"}, {71, "Disk not ready"},
      {72, "Disk-media error"}, {75, "Path/File access error"}, {76, "Path not found"}, {1, "Unprintable error"}};
  for (auto [code, text] : messages) EXPECT_EQ(errorMessage(code), text) << code;
}

// A failure deep inside a service (a number's conversion, a name's rules, the
// drive's walk, a tune, a buffer written out) is reported at the site the
// program gave that service, each at its own.
TEST(Report, AFailureDeepInsideAServiceIsReportedAtTheSiteItWasGiven) {
  TempFolder root{"pentra2-sites"};
  FakeHost host;
  const FileTransfer failingWrites{::read, [](int, const void*, std::size_t) -> ssize_t {
                                     errno = EIO;
                                     return -1;
                                   }};
  Devices dev(host, root.path(), failingWrites);
  dev.display.setScreenMode(0x13, kTestSite);
  struct Case {
    ErrorSite site;
    int code;
    std::function<void(ErrorSite)> call;
  };
  const std::vector<Case> cases = {
      {{0x0A01, 0x0001}, 6, [&](ErrorSite at) { dev.display.drawLine(0, 0, 5, 5, 40000, at); }},
      {{0x0A01, 0x0002}, 6, [&](ErrorSite at) { dev.display.setTextCursor(1, 1e6, at); }},
      {{0x0A02, 0x0001}, 64, [&](ErrorSite at) { dev.file.openForReading("bad*name", at); }},
      {{0x0A02, 0x0002}, 76, [&](ErrorSite at) { dev.file.openForReading("nofolder\\x.pic", at); }},
      {{0x0A02, 0x0003}, 53, [&](ErrorSite at) { dev.drive.listFolder("nofolder\\", at); }},
      {{0x0A03, 0x0001}, 5, [&](ErrorSite at) { dev.music.playMusic("cdz", at); }},
      {{0x0A04, 0x0001}, 57,
       [&](ErrorSite at) {
         dev.file.openForWriting("a.dat", kTestSite);
         dev.file.writeNumber(1, kTestSite);
         dev.file.closeFile(at);
       }},
  };
  for (const Case& c : cases) {
    try {
      c.call(c.site);
      ADD_FAILURE() << "no stop for " << reportLine(c.code, c.site);
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(reportLine(stop.code, stop.site), reportLine(c.code, c.site));
    }
  }
}

TEST(ClosingSequence, AnErrorIsReportedAndEndsWithStatusZero) {
  FakeHost host;
  int status = runProgram(host, fs::current_path(), [](Devices& dev) {
    dev.display.setScreenMode(0x13, kTestSite);
    dev.display.setTextCursor(26, 1, kTestSite);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::regex_match(host.console, std::regex("\r\nIllegal function call in module PENTRA2  at address "
                                                        "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << host.console;
  EXPECT_EQ(host.frame.mode, ScreenMode::Text);
}

TEST(ClosingSequence, AnInteractiveConsoleGetsTheKeyPromptAfterTypedAheadKeysAreDropped) {
  FakeHost host;
  host.interactive = true;
  host.type("z");
  bool typedAheadSurvived = false;
  runProgram(host, fs::current_path(), [&](Devices& dev) {
    dev.display.setScreenMode(0x13, kTestSite);
    dev.host.keys.push(KeyEvent{'a', 0, false});  // typed before the prompt
    dev.display.setTextColor(300, kTestSite);
  });
  typedAheadSurvived = !host.keys.empty();
  EXPECT_FALSE(typedAheadSurvived);
  EXPECT_TRUE(host.script.empty());  // the wait took the one scripted key
  EXPECT_NE(host.console.find("\r\n\r\nHit any key to return to system\r\n"), std::string::npos) << host.console;
}

TEST(ClosingSequence, QuitWritesNothingAndDoesNotWait) {
  FakeHost host;
  host.interactive = true;
  host.type("z");
  EXPECT_EQ(runProgram(host, fs::current_path(), [](Devices& dev) {
              dev.display.setScreenMode(0x13, kTestSite);
              endProgram();
            }),
            0);
  EXPECT_EQ(host.console, "");
  EXPECT_EQ(host.script.size(), 1u);
}

TEST(ClosingSequence, BreakInALineEntryWritesBreakAfterTheTypedText) {
  FakeHost host;
  host.type("12");
  host.script.push_back(KeyEvent{3, 0, false});
  runProgram(host, fs::current_path(), [](Devices& dev) {
    dev.display.setScreenMode(0x13, kTestSite);
    dev.entry.enterNumber();
  });
  EXPECT_EQ(host.console, "*Break*");
}

TEST(ClosingSequence, TheReportIsDrawnOnTheGraphicsScreenOnlyForATerminal) {
  for (bool terminal : {false, true}) {
    FakeHost host;
    host.terminal = terminal;
    runProgram(host, fs::current_path(), [](Devices& dev) {
      dev.display.setScreenMode(0x13, kTestSite);
      dev.display.setTextCursor(10, 1, kTestSite);
      dev.display.setTextColor(999, kTestSite);
    });
    int lit = 0;
    for (int y = 80; y < 96; ++y)
      for (int x = 0; x < 320; ++x) lit += pixelAt(host, x, y) != 0;
    EXPECT_EQ(lit > 0, terminal);
  }
}

}  // namespace
