#include "host/keys/key_journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "device/keyboard.h"
#include "device/scan_codes.h"
#include "device/stop.h"
#include "file_bytes.h"
#include "host/headless/headless_host.h"
#include "host/keys/key_script.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the program can tell of a key: Ctrl+Break, else its code, else its scan.
std::string programView(const KeyEvent& key) {
  if (key.ctrlBreak) return "break";
  if (key.code != 0) return "code " + std::to_string(key.code);
  return "scan " + std::to_string(key.scan);
}

TEST(KeyJournalTest, EveryKeyIsWrittenAsScriptTextThatTypesTheSameKey) {
  std::vector<KeyEvent> keys{KeyEvent{0, 0, true}};
  for (int code = 1; code < 256; ++code) {
    keys.push_back(KeyEvent{static_cast<std::uint8_t>(code), scan::ofCharacter(static_cast<std::uint8_t>(code))});
    keys.push_back(KeyEvent{static_cast<std::uint8_t>(code), 0});
  }
  for (int code = 0; code < 256; ++code) keys.push_back(KeyEvent{0, static_cast<std::uint8_t>(code)});
  for (const KeyEvent& key : keys) {
    const std::string text = scriptTextOf(key);
    const std::vector<ScriptItem> items = parseKeyScript(text);
    ASSERT_EQ(items.size(), 1u) << text;
    ASSERT_TRUE(std::holds_alternative<KeyEvent>(items[0])) << text;
    EXPECT_EQ(programView(std::get<KeyEvent>(items[0])), programView(key)) << text;
  }
  EXPECT_EQ(scriptTextOf(KeyEvent{'{', 0x1A}), "{{");
  EXPECT_EQ(scriptTextOf(KeyEvent{13, scan::Enter}), "{Enter}");
  EXPECT_EQ(scriptTextOf(KeyEvent{0, scan::Left}), "{Left}");
  EXPECT_EQ(scriptTextOf(KeyEvent{3, 0x2E}), "{Ctrl+C}");
  EXPECT_EQ(scriptTextOf(KeyEvent{130, 0}), "{Alt+130}");
  EXPECT_EQ(scriptTextOf(KeyEvent{0, scan::CtrlLeft}), "{Scan 115}");
}

// The window host's way of waiting: the key queue's own wait, with keys
// that arrive while the program waits and while it is busy.
class ArrivingKeysHost : public Host {
 public:
  explicit ArrivingKeysHost(unsigned seed) : random_(seed) {}
  void waitForInput() override {
    if (chance(0.3)) keys.push(anyKey());
    keys.waitUntil(std::chrono::steady_clock::now());
  }
  void busy() {
    while (chance(0.15)) keys.push(anyKey());
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  KeyEvent anyKey() {
    static const KeyEvent kinds[] = {{'a', 0x1E}, {'{', 0x1A}, {13, scan::Enter}, {0, scan::Left},
                                     {0, scan::CtrlLeft}, {200, 0}, {3, 0x2E}, {0, 0, true}};
    return kinds[pick(8)];
  }
  void waitFrame() override {}
  void writeConsole(std::string_view) override {}
  bool stdoutIsTerminal() const override { return false; }
  bool consoleIsInteractive() const override { return false; }
  void discardTerminalKeys() override {}
  void waitTerminalKey() override {}
  void bell() override {}
  bool closeRequested() const override { return false; }

 private:
  std::mt19937 random_;
};

enum class Call { Poll, Wait, Discard };

// What each call gave; the run ends when the host ends the program.
std::vector<std::string> runCalls(Host& host, const std::vector<Call>& calls, ArrivingKeysHost* arrivals) {
  Keyboard keyboard(host);
  std::vector<std::string> results;
  try {
    for (Call call : calls) {
      if (arrivals) arrivals->busy();
      if (call == Call::Poll) results.push_back("poll " + keyboard.pollKey());
      if (call == Call::Wait) results.push_back("wait " + programView(keyboard.waitKey()));
      if (call == Call::Discard) keyboard.discardTypedAhead();
    }
  } catch (const ProgramStop&) {
  }
  return results;
}

// Whatever arrives when, the headless host fed the journal makes the same
// reads give the same keys and the same empty looks.
TEST(KeyJournalTest, TheJournalReplayedGivesTheProgramTheSameReads) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    ArrivingKeysHost window(seed);
    std::vector<Call> calls(300);
    for (Call& call : calls) call = static_cast<Call>(window.pick(10) < 6 ? 0 : window.pick(10) < 9 ? 1 : 2);
    TempFolder folder("journal");
    auto journal = KeyJournal::start(folder.path(), std::chrono::system_clock::now());
    ASSERT_TRUE(journal);
    window.keys.watch(journal->watch());
    const std::vector<std::string> taken = runCalls(window, calls, &window);
    journal->finish();

    std::ostringstream console;
    HeadlessOptions options;
    options.script = itemsOf(bytesOf(journal->path()));
    options.console = &console;
    HeadlessHost headless(std::move(options));
    const std::vector<std::string> replayed = runCalls(headless, calls, nullptr);
    ASSERT_EQ(replayed, taken) << "seed " << seed << "\n" << bytesOf(journal->path());
  }
}

TEST(KeyJournalTest, EachKeyIsInTheFileAsSoonAsItIsTaken) {
  TempFolder folder("journal");
  const auto start = std::chrono::system_clock::now();
  auto journal = KeyJournal::start(folder.path(), start);
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->path(), folder.path() / "PENTRA2.JNL" / journalName(start, 1));
  journal->took(std::nullopt, KeyReader::Wait);  // a look before any wait counts for nothing
  journal->waited();
  journal->took(std::nullopt, KeyReader::Wait);
  journal->waited();
  journal->took(std::nullopt, KeyReader::Wait);
  journal->waited();
  journal->took(KeyEvent{13, scan::Enter}, KeyReader::Wait);
  EXPECT_EQ(bytesOf(journal->path()), "{wait 2}{Enter}\n");
  journal->took(KeyEvent{'x', 0x2D}, KeyReader::Poll);  // typed ahead: no wait
  journal->waited();
  journal->took(KeyEvent{'{', 0x1A}, KeyReader::Poll);  // arrived during the wait
  EXPECT_EQ(bytesOf(journal->path()), "{wait 2}{Enter}\nx\n{{\n");
  journal->took(KeyEvent{0, 0, true}, KeyReader::Poll);  // dropped by the read
  journal->took(KeyEvent{0, 0, true}, KeyReader::Wait);
  EXPECT_EQ(bytesOf(journal->path()), "{wait 2}{Enter}\nx\n{{\n{Ctrl+Break}\n");
  journal->waited();
  journal->took(std::nullopt, KeyReader::Wait);
  journal->finish();
  EXPECT_EQ(bytesOf(journal->path()), "{wait 2}{Enter}\nx\n{{\n{Ctrl+Break}\n{wait 1}\n");

  auto second = KeyJournal::start(folder.path(), start);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->path().filename(), journalName(start, 2));
}

TEST(KeyJournalTest, NoJournalWhereNoneCanBeWritten) {
  TempFolder folder("journal");
  std::ofstream(folder.path() / "PENTRA2.JNL") << "a file, not a folder";
  EXPECT_FALSE(KeyJournal::start(folder.path(), std::chrono::system_clock::now()));
  EXPECT_FALSE(KeyJournal::start(folder.path() / "missing", std::chrono::system_clock::now()));
}

TEST(KeyJournalTest, OnlyTheLastJournalsAreKept) {
  TempFolder folder("journal", {"PENTRA2.JNL"});
  const fs::path journals = folder.path() / "PENTRA2.JNL";
  const auto day = std::chrono::system_clock::from_time_t(1700000000);
  for (int i = 0; i < 25; ++i) std::ofstream(journals / journalName(day + std::chrono::minutes(i), 1)) << "1234567890";
  for (const char* other : {"OLD.PIC", "notes.txt", "2023-11-14_22-13-20.keys.bak"}) std::ofstream(journals / other) << "x";
  auto journal = KeyJournal::start(folder.path(), day + std::chrono::hours(1));
  ASSERT_TRUE(journal);
  std::vector<std::string> kept;
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator(journals)) {
    const std::string name = entry.path().filename().string();
    (isJournalName(name) ? kept : others).push_back(name);
  }
  std::sort(kept.begin(), kept.end());
  std::sort(others.begin(), others.end());
  // The 19 newest old ones and the new one; nothing else is touched.
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.front(), journalName(day + std::chrono::minutes(6), 1));
  EXPECT_EQ(kept.back(), journal->path().filename());
  EXPECT_EQ(others, (std::vector<std::string>{"2023-11-14_22-13-20.keys.bak", "OLD.PIC", "notes.txt"}));

  // By size: the newest that fit in the bytes, room left for one more.
  removeOldJournals(journals, 20, 25);
  std::size_t left = 0;
  for (const auto& entry : fs::directory_iterator(journals)) left += isJournalName(entry.path().filename().string());
  EXPECT_EQ(left, 3u);  // the new, empty one and two of ten bytes
}

TEST(KeyJournalTest, NamesAndSettings) {
  EXPECT_TRUE(isJournalName("2025-03-14_15-04-05.keys"));
  EXPECT_TRUE(isJournalName("2025-03-14_15-04-05-12.keys"));
  for (const char* name : {"2025-03-14_15-04-05.KEYS", "2025-03-14_15-04-5.keys", "2025-03-14_15-04-05-.keys",
                           "2025-03-14 15-04-05.keys", "TEST.PIC", "2025-03-14_15-04-05-x.keys"}) {
    EXPECT_FALSE(isJournalName(name)) << name;
  }
  EXPECT_TRUE(journalsWanted(nullptr));
  EXPECT_TRUE(journalsWanted("on"));
  for (const char* off : {"off", "OFF", "0", "no", "false"}) EXPECT_FALSE(journalsWanted(off)) << off;
}

}  // namespace
