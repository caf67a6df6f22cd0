/*
 * Checks how a program run ends: which report line an error produces, at which site, and what
 * state the host is left in. The first tests cover the text of the report and the passing of a
 * caller's ErrorSite down through the devices. The others hand runProgram a body that works on
 * Devices and then fails, quits or is interrupted, and afterwards look at the fake host's console,
 * keys, screen mode and speaker. The body ends by an exception, so anything a test needs from the
 * middle of a run must be captured before that.
 */
#include "device/program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "fake_host.h"
#include "file_bytes.h"
#include "temp_folder.h"
#include "test_site.h"

namespace {

namespace fs = std::filesystem;

TEST(Report, LineNamesMessageModuleAndSite) {
  EXPECT_EQ(reportLine(53, ErrorSite{0x0F3C, 0x1D8E}),
            "File not found in module PENTRA2  at address 0F3C:1D8E");
  // A code without a message of its own falls back to "Unprintable error", and both halves of the
  // address are padded to four hexadecimal digits.
  EXPECT_EQ(reportLine(200, ErrorSite{0, 1}), "Unprintable error in module PENTRA2  at address 0000:0001");
  const std::vector<std::pair<int, std::string_view>> messages = {
      {5, "Illegal function call"}, {6, "Overflow"}, {7, "Out of memory"}, {9, "Subscript out of range"},
      {13, "Type mismatch"}, {25, "Device fault"}, {51, "Internal error"}, {52, "Bad file name or number"}, {53, "File not found"},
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
  // Reads go to the real call, but each write fails with EIO, which should surface as error 57.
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
  // Each case has a site of its own, so a report carrying a neighbour's site or a default one
  // cannot match. A missing folder gives 76 when a file in it is opened, but 53 when the folder is
  // listed.
  const std::vector<Case> cases = {
      {{0x0A01, 0x0001}, 6, [&](ErrorSite at) { dev.display.drawLine(0, 0, 5, 5, 40000, at); }},
      {{0x0A01, 0x0002}, 6, [&](ErrorSite at) { dev.display.setTextCursor(1, 1e6, at); }},
      {{0x0A02, 0x0001}, 64, [&](ErrorSite at) { dev.file.openForReading("bad*name", at); }},
      {{0x0A02, 0x0002}, 76, [&](ErrorSite at) { dev.file.openForReading("nofolder\\x.pic", at); }},
      {{0x0A02, 0x0003}, 53, [&](ErrorSite at) { dev.drive.listFolder("nofolder\\", at); }},
      {{0x0A03, 0x0001}, 5, [&](ErrorSite at) { dev.music.playMusic("cdz", at); }},
      {{0x0A04, 0x0001}, 57,
       [&](ErrorSite at) {
         // Opening and writing get a different site from closing. The number is still buffered
         // after writeNumber, so the failed write must appear in closeFile and carry the site
         // passed there.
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
      // Comparing whole report lines checks code and site together and makes a mismatch readable.
      EXPECT_EQ(reportLine(stop.code, stop.site), reportLine(c.code, c.site));
    }
  }
}

TEST(ClosingSequence, AnErrorIsReportedAndEndsWithStatusZero) {
  FakeHost host;
  int status = runProgram(host, fs::current_path(), [](Devices& dev) {
    dev.display.setScreenMode(0x13, kTestSite);
    // Row 26 lies below the 25 text rows of mode 0x13, which provokes the error.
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
  // Goes into the script, which supplies keys when the program waits for one; the key pushed into
  // host.keys below is already pending before the prompt.
  host.type("z");
  bool typedAheadSurvived = false;
  runProgram(host, fs::current_path(), [&](Devices& dev) {
    dev.display.setScreenMode(0x13, kTestSite);
    dev.host.keys.push(KeyEvent{'a', 0, false});  // typed before the prompt
    dev.display.setTextColor(300, kTestSite);
  });
  typedAheadSurvived = !host.keys.empty();
  EXPECT_FALSE(typedAheadSurvived);
  // Had the pending "a" answered the prompt, the scripted "z" would still be here.
  EXPECT_TRUE(host.script.empty());  // the wait took the one scripted key
  EXPECT_NE(host.console.find("\r\n\r\nHit any key to return to system\r\n"), std::string::npos) << host.console;
}

TEST(ClosingSequence, QuitWritesNothingAndDoesNotWait) {
  FakeHost host;
  // Interactive, with a key ready, so that a prompt or a wait would leave a trace: text on the
  // console or an empty script.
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
  // Character code 3 is Ctrl+C, arriving after two digits have been typed.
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

// A failure no device service turned into a stop (no memory, a host call that
// throws) is reported as the error that fits it, at one site, and the program
// closes as after any error: the file being written is dropped and the one it
// was to replace stays, the music stops, the start-up mode comes back.
TEST(ClosingSequence, AnExceptionOtherThanTheStopIsReportedAsTheErrorThatFitsIt) {
  using Raise = std::function<void()>;
  struct Case {
    const char* what;
    Raise raise;
    std::string_view message;
  };
  // The error code alone does not decide the message. A stream failure is a system_error too, but
  // its category is not errno, so its value must not be looked up as one. The thrown 42 can be
  // caught only by a handler for any type.
  const std::vector<Case> cases = {
      {"no memory", [] { throw std::bad_alloc(); }, "Out of memory"},
      {"a vector beyond its largest size",
       [] {
         std::vector<int> v;
         // Asking for more than max_size() throws std::length_error, not bad_alloc, and still has
         // to be reported as lack of memory.
         v.reserve(v.max_size() + 1);
       },
       "Out of memory"},
      {"a file system call of a missing file", [] { (void)std::filesystem::file_size("NOSUCH.PIC"); },
       "Path not found"},
      {"a full disk",
       [] { throw std::filesystem::filesystem_error("write", std::error_code(ENOSPC, std::generic_category())); },
       "Disk full"},
      {"a refused access", [] { throw std::system_error(EACCES, std::system_category()); }, "Permission denied"},
      {"an errno without an error of its own", [] { throw std::system_error(EIO, std::system_category()); },
       "Device I/O error"},
      {"a stream's failure (not an errno)", [] { throw std::ios_base::failure("read"); }, "Device I/O error"},
      {"any other exception", [] { throw std::runtime_error("surprise"); }, "Internal error"},
      {"not even a std::exception", [] { throw 42; }, "Internal error"},
  };
  std::vector<std::string> sites;
  for (const Case& c : cases) {
    TempFolder folder("program_test");
    writeBytes(folder / "OLD.DAT", " 1 \r\n");
    FakeHost host;
    // Starts as the kind that is not expected, so the check for Error passes only if runProgram
    // sets it.
    StopKind stoppedBy = StopKind::Quit;
    bool musicPlayed = false;
    EXPECT_EQ(runProgram(
                  host, folder.path(),
                  [&](Devices& dev) {
                    dev.display.setScreenMode(0x13, kTestSite);
                    // Background mode with whole notes: the call returns at once and the tune is
                    // still sounding when the exception is thrown.
                    dev.music.playMusic("MBL1CDEFG", kTestSite);
                    musicPlayed = dev.host.speaker.playing();
                    dev.file.openForWriting("OLD.DAT", kTestSite);
                    dev.file.writeNumber(2, kTestSite);
                    c.raise();
                  },
                  &stoppedBy),
              0)
        << c.what;
    const std::regex report("\r\n(.*) in module PENTRA2  at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n");
    std::smatch parts;
    // Must be fatal, because the captured parts are used right below for the message and the site.
    ASSERT_TRUE(std::regex_match(host.console, parts, report)) << c.what << ": " << host.console;
    EXPECT_EQ(parts[1].str(), c.message) << c.what;
    sites.push_back(parts[2].str());
    EXPECT_EQ(stoppedBy, StopKind::Error) << c.what;
    // The 2 written before the failure must not have reached the old file, and the count of one
    // folder entry shows that no partly written file is left beside it.
    EXPECT_EQ(bytesOf(folder / "OLD.DAT"), " 1 \r\n") << c.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << c.what;
    EXPECT_TRUE(musicPlayed) << c.what;
    EXPECT_FALSE(host.speaker.playing()) << c.what;
    EXPECT_EQ(host.frame.mode, ScreenMode::Text) << c.what;
  }
  // Such failures carry no site from a service, so they share a single one, whatever was thrown.
  for (const std::string& site : sites) EXPECT_EQ(site, sites.front());
}

}  // namespace
