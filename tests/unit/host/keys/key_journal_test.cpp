#include "host/keys/key_journal.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "device/descriptor.h"
#include "device/keyboard.h"
#include "device/scan_codes.h"
#include "device/stop.h"
#include "file_bytes.h"
#include "host/headless/headless_host.h"
#include "host/keys/key_script.h"
#include "host/keys/run_record.h"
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

// A replay's keys are held and written together once it goes live; from
// then on each key is written as it is taken again.
TEST(KeyJournalTest, HeldKeysAreWrittenWhenReleased) {
  TempFolder folder("journal");
  auto journal = KeyJournal::start(folder.path(), std::chrono::system_clock::now());
  ASSERT_TRUE(journal);
  journal->holdWrites(true);
  journal->took(KeyEvent{13, scan::Enter}, KeyReader::Wait);
  journal->took(KeyEvent{'6', 0x07}, KeyReader::Poll);
  EXPECT_EQ(bytesOf(journal->path()), "");
  journal->holdWrites(false);
  EXPECT_EQ(bytesOf(journal->path()), "{Enter}\n6\n");
  journal->took(KeyEvent{'4', 0x05}, KeyReader::Poll);
  EXPECT_EQ(bytesOf(journal->path()), "{Enter}\n6\n4\n");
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

// A file in folder written at `written` (seconds of the clock) with size bytes.
void plantJournal(const fs::path& folder, const std::string& name, long written, std::size_t size) {
  std::ofstream(folder / name, std::ios::binary) << std::string(size, 'x');
  const timespec times[2] = {{written, 0}, {written, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0) << name;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The journal name of a start under the time zone zone.
std::string nameIn(const char* zone, long seconds, int attempt = 1) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", zone, 1);
  tzset();
  const std::string name = journalName(std::chrono::system_clock::from_time_t(seconds), attempt);
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
  return name;
}

constexpr long kDay = 1700000000;

// Which journals retention keeps: the newest by the time they were written,
// whatever their names say, and only journals.
TEST(KeyJournalTest, RetentionDropsTheOldestWrittenAndOnlyJournals) {
  struct Planted {
    std::string name;
    long written;
    std::size_t size = 10;
  };
  struct Case {
    const char* what;
    std::vector<Planted> planted;
    std::size_t keep;
    std::uint64_t maxBytes;
    std::set<std::string> kept;
  };
  const std::string east = nameIn("UTC-10", kDay), west = nameIn("UTC+10", kDay + 60);
  const std::string west2 = nameIn("UTC+10", kDay + 120);
  std::vector<Planted> sameSecond;
  std::set<std::string> lastOfSameSecond;
  for (int attempt = 1; attempt <= 12; ++attempt) {
    sameSecond.push_back({journalName(std::chrono::system_clock::from_time_t(kDay), attempt), kDay});
    if (attempt > 8) lastOfSameSecond.insert(sameSecond.back().name);
  }
  const std::string a = journalName(std::chrono::system_clock::from_time_t(kDay), 1);
  const std::string b = journalName(std::chrono::system_clock::from_time_t(kDay + 60), 1);
  const std::string c = journalName(std::chrono::system_clock::from_time_t(kDay + 120), 1);
  const std::vector<std::string> foreign = {
      a + ".bak", "notes.txt", a.substr(0, 19) + "-.keys", a.substr(0, 19) + "-1.keys", a.substr(0, 19) + "-02.keys",
      a.substr(0, 19) + "-100.keys", a.substr(0, 19) + "-99999999999999999999.keys", "2023-13-14_22-13-20.keys",
      "2023-11-14_25-13-20.keys", a.substr(0, 19) + ".KEYS"};
  std::vector<Planted> foreignPlanted;
  std::set<std::string> foreignKept(foreign.begin(), foreign.end());
  for (const auto& name : foreign) foreignPlanted.push_back({name, kDay - 1000});
  foreignPlanted.push_back({c, kDay});
  foreignKept.insert(c);
  const std::vector<Case> cases = {
      // The clock went from UTC+10 to UTC-10: the newer names sort first.
      {"time zone", {{east, kDay}, {west, kDay + 60}, {west2, kDay + 120}}, 3, 1000, {west, west2}},
      {"time zone, the other way", {{west, kDay}, {west2, kDay + 60}, {east, kDay + 120}}, 3, 1000, {west2, east}},
      // Written out of the order of their names (a clock set back meanwhile).
      {"written order", {{c, kDay}, {a, kDay + 60}, {b, kDay + 120}}, 2, 1000, {b}},
      // One second: -10 comes after -9, and the first has no number.
      {"same second", sameSecond, 5, 1000, lastOfSameSecond},
      // By size, the oldest go first, never a newer one before an older.
      {"sizes", {{a, kDay, 10}, {b, kDay + 60, 45}, {c, kDay + 120, 10}}, 20, 50, {c}},
      {"sizes, large newest", {{a, kDay, 10}, {b, kDay + 60, 10}, {c, kDay + 120, 60}}, 20, 50, {c}},
      {"sizes, room", {{a, kDay, 10}, {b, kDay + 60, 10}, {c, kDay + 120, 20}}, 20, 30, {b, c}},
      {"foreign names", foreignPlanted, 2, 0, foreignKept},
  };
  for (const Case& test : cases) {
    TempFolder folder("journal");
    for (const Planted& planted : test.planted) plantJournal(folder.path(), planted.name, planted.written, planted.size);
    removeOldJournals(folder.path(), test.keep, test.maxBytes);
    EXPECT_EQ(namesIn(folder.path()), test.kept) << test.what;
  }
}

// Retention by chains of runs: a journal and every one that goes on from it
// (as their records say) are kept or removed together, with what a host keeps
// beside each, oldest first by the chain's newest journal.
TEST(KeyJournalTest, RetentionKeepsOrRemovesChainsOfRunsWhole) {
  struct Planted {
    std::string name;
    long written;
    std::string continues = "";  // "-": no record (a run that crashed)
    std::size_t size = 10;
    bool running = false;
  };
  struct Case {
    const char* what;
    std::vector<Planted> planted;
    std::size_t keep;
    std::uint64_t maxBytes;
    std::set<std::string> kept;  // journals, each with its companions
  };
  const auto at = [](long seconds) { return journalName(std::chrono::system_clock::from_time_t(seconds), 1); };
  // Yesterday's drawing lost to a q, then today's session: 25 commands and
  // as many undos, each a run that goes on from the one before.
  std::vector<Planted> session{{at(kDay), kDay}};
  std::set<std::string> wholeSession{at(kDay)};
  for (long run = 0; run < 26; ++run) {
    session.push_back({at(kDay + 86400 + run), kDay + 86400 + run, run == 0 ? "" : at(kDay + 86400 + run - 1)});
    wholeSession.insert(session.back().name);
  }
  // The session and later runs of their own: the chain of 26 goes whole
  // once it is the oldest beyond the 20.
  const auto withLaterRuns = [&](long later) {
    std::vector<Planted> planted = session;
    for (long other = 1; other <= later; ++other) planted.push_back({at(kDay + 2 * 86400 + other), kDay + 2 * 86400 + other});
    return planted;
  };
  const auto namesFrom = [](const std::vector<Planted>& planted, std::size_t first) {
    std::set<std::string> names;
    for (std::size_t i = first; i < planted.size(); ++i) names.insert(planted[i].name);
    return names;
  };
  const std::string a = at(kDay), b = at(kDay + 60), c = at(kDay + 120), d = at(kDay + 180), e = at(kDay + 240),
                    f = at(kDay + 300);
  const std::vector<Case> cases = {
      {"a session of undos counts once", session, 20, 1000000, wholeSession},
      {"the oldest chain goes", withLaterRuns(18), 20, 1000000, namesFrom(withLaterRuns(18), 1)},
      {"the next chain goes whole", withLaterRuns(19), 20, 1000000, namesFrom(withLaterRuns(19), 27)},
      // a-b-f, c-d, e: by their newest journals c-d is the oldest.
      {"oldest by the newest journal", {{a, kDay}, {b, kDay + 60, a}, {c, kDay + 120}, {d, kDay + 180, c}, {e, kDay + 240},
                                        {f, kDay + 300, b}},
       3, 1000000, {a, b, f, e}},
      // Two runs went on from a (a --resume of it twice): one chain.
      {"through others, branching", {{a, kDay}, {b, kDay + 60, a}, {c, kDay + 120, a}, {d, kDay + 180, c}, {e, kDay + 240}},
       2, 1000000, {e}},
      // Records that name a journal that is gone, or none at all, start a
      // chain; records that name each other make one.
      {"gone and missing records", {{a, kDay, "gone.keys"}, {b, kDay + 60, a}, {c, kDay + 120, "-"}, {d, kDay + 180, c}},
       2, 1000000, {c, d}},
      {"a ring of records", {{a, kDay, b}, {b, kDay + 60, a}, {c, kDay + 120}}, 2, 1000000, {c}},
      {"a running chain stays", {{a, kDay}, {b, kDay + 60, a, 10, true}, {c, kDay + 120}, {d, kDay + 180}}, 3, 1000000,
       {a, b, d}},
      {"a running chain is counted", {{a, kDay, "", 10, true}, {b, kDay + 60}, {c, kDay + 120}}, 3, 1000000, {a, c}},
      // By size the oldest chain goes first, with all its bytes.
      {"sizes", {{a, kDay}, {b, kDay + 60, a}, {c, kDay + 120}, {d, kDay + 180, c}, {e, kDay + 240}}, 20, 45, {c, d, e}},
      {"sizes, large newest chain", {{a, kDay}, {b, kDay + 60}, {c, kDay + 120, b, 30}, {d, kDay + 180, c, 30}}, 20, 50,
       {b, c, d}},
  };
  for (const Case& test : cases) {
    TempFolder folder("journal");
    std::vector<Descriptor> locks;
    for (const Planted& planted : test.planted) {
      plantJournal(folder.path(), planted.name, planted.written, planted.size);
      if (planted.continues != "-") writeRecord(folder.path() / planted.name, RunRecord{planted.continues, 3, "error", {1}});
      fs::create_directories(folder.path() / (planted.name + ".before") / "pxpic");
      std::ofstream(folder.path() / (planted.name + ".before") / "pxpic" / "A.PIC") << "a";
      if (planted.running) {
        locks.emplace_back(open((folder.path() / planted.name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(flock(locks.back().fd, LOCK_EX | LOCK_NB), 0) << planted.name;
      }
    }
    std::set<std::string> kept;
    for (const Planted& planted : test.planted) {
      if (!test.kept.contains(planted.name)) continue;
      kept.insert({planted.name, planted.name + ".before"});
      if (planted.continues != "-") kept.insert(planted.name + ".run");
    }
    removeOldJournals(folder.path(), test.keep, test.maxBytes);
    EXPECT_EQ(namesIn(folder.path()), kept) << test.what;
  }
}

// A journal removed takes what a host keeps beside it along; a kept
// journal keeps its own.
TEST(KeyJournalTest, RetentionRemovesAJournalsCompanionsWithIt) {
  TempFolder folder("journal");
  const fs::path journals = folder.path() / "PENTRA2.JNL";
  fs::create_directory(journals);
  const auto name = [](int minute) { return journalName(std::chrono::system_clock::from_time_t(kDay + 60 * minute), 1); };
  for (int minute : {1, 2}) {
    plantJournal(journals, name(minute), kDay + 60 * minute, 1);
    std::ofstream(journals / (name(minute) + ".run")) << "stop quit\n";
    fs::create_directories(journals / (name(minute) + ".before") / "pxpic");
    std::ofstream(journals / (name(minute) + ".before") / "pxpic" / "A.PIC") << "a";
  }
  removeOldJournals(journals, 2, 1000);
  EXPECT_EQ(namesIn(journals), (std::set<std::string>{name(2), name(2) + ".run", name(2) + ".before"}));
}

// Links, folders and files of other kinds with a journal's name stay.
TEST(KeyJournalTest, RetentionRemovesOnlyFiles) {
  TempFolder folder("journal");
  const fs::path journals = folder.path() / "PENTRA2.JNL";
  fs::create_directory(journals);
  std::ofstream(folder.path() / "target") << "kept";
  const auto name = [](int minute) { return journalName(std::chrono::system_clock::from_time_t(kDay + 60 * minute), 1); };
  fs::create_symlink(folder.path() / "target", journals / name(1));
  fs::create_directory(journals / name(2));
  ASSERT_EQ(mkfifo((journals / name(3)).c_str(), 0600), 0);
  removeOldJournals(journals, 1, 0);
  EXPECT_EQ(namesIn(journals), (std::set<std::string>{name(1), name(2), name(3)}));
  EXPECT_EQ(bytesOf(folder.path() / "target"), "kept");
}

// A journal a program still writes is never removed, however old.
TEST(KeyJournalTest, RetentionLeavesAJournalBeingWritten) {
  TempFolder folder("journal");
  const fs::path journals = folder.path() / "PENTRA2.JNL";
  auto running = KeyJournal::start(folder.path(), std::chrono::system_clock::from_time_t(kDay + 3600));
  ASSERT_TRUE(running);
  const timespec old[2] = {{kDay - 3600, 0}, {kDay - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, running->path().c_str(), old, 0), 0);
  for (int i = 0; i < 5; ++i) {
    plantJournal(journals, journalName(std::chrono::system_clock::from_time_t(kDay + 60 * i), 1), kDay + 60 * i, 10);
  }
  removeOldJournals(journals, 2, 1000);
  EXPECT_EQ(namesIn(journals), (std::set<std::string>{running->path().filename().string()}));
  // Started in the same second and at once: each its own, none removed.
  std::vector<std::unique_ptr<KeyJournal>> starts;
  for (int i = 0; i < 30; ++i) {
    starts.push_back(KeyJournal::start(folder.path(), std::chrono::system_clock::from_time_t(kDay)));
    ASSERT_TRUE(starts.back());
  }
  EXPECT_EQ(namesIn(journals).size(), 31u);
  for (const auto& start : starts) EXPECT_TRUE(fs::exists(start->path()));
  running.reset();
  starts.clear();
  removeOldJournals(journals, 2, 1000);
  EXPECT_EQ(namesIn(journals).size(), 1u);
}

// A run that takes no key (a start that fails at once) makes no journal and
// removes none; the first key makes it.
TEST(KeyJournalTest, AJournalIsMadeByTheFirstKeyTaken) {
  TempFolder folder("journal", {"PENTRA2.JNL"});
  const fs::path journals = folder.path() / "PENTRA2.JNL";
  for (int i = 0; i < 20; ++i) {
    plantJournal(journals, journalName(std::chrono::system_clock::from_time_t(kDay + 60 * i), 1), kDay + 60 * i, 10);
  }
  const std::set<std::string> before = namesIn(journals);
  for (int i = 0; i < 21; ++i) {
    ArrivingKeysHost host(1);
    auto journal = KeyJournal::startFor(host, folder.path(), [](const fs::path&) { ADD_FAILURE() << "made"; });
    ASSERT_TRUE(journal);
    journal->waited();
    journal->took(std::nullopt, KeyReader::Wait);
    journal->took(KeyEvent{0, 0, true}, KeyReader::Poll);  // dropped, not taken
    journal->finish();
    EXPECT_EQ(journal->path(), fs::path());
    EXPECT_EQ(rescueAdvice(*journal, folder.path(), "pentra2-headless"), "");
  }
  EXPECT_EQ(namesIn(journals), before);

  ArrivingKeysHost host(1);
  fs::path made;
  auto journal = KeyJournal::startFor(host, folder.path(), [&made](const fs::path& path) { made = path; });
  journal->waited();
  journal->took(std::nullopt, KeyReader::Wait);
  journal->waited();
  journal->took(KeyEvent{13, scan::Enter}, KeyReader::Wait);
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made, journal->path());
  EXPECT_EQ(bytesOf(made), "{wait 1}{Enter}\n");
  EXPECT_EQ(namesIn(journals).size(), 20u);
  EXPECT_TRUE(namesIn(journals).count(made.filename().string()));
}

// A file size limit stands for a full disk: what it refuses is written
// before the next key once there is room, and the file is the whole script.
TEST(KeyJournalTest, AFullDiskDelaysKeysAndLosesNone) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto limitTo = [&](rlim_t bytes) {
    rlimit limit = saved;
    limit.rlim_cur = std::min(bytes, saved.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  };
  TempFolder folder("journal");
  auto journal = KeyJournal::start(folder.path(), std::chrono::system_clock::now());
  ASSERT_TRUE(journal);
  std::string expected;
  const auto type = [&](int count) {
    for (int i = 0; i < count; ++i) {
      journal->took(KeyEvent{13, scan::Enter}, KeyReader::Wait);
      expected += "{Enter}\n";
    }
  };
  type(2);
  limitTo(20);  // the third {Enter} is cut after 4 of its bytes
  type(5);
  EXPECT_EQ(bytesOf(journal->path()), expected.substr(0, 20));
  limitTo(saved.rlim_cur);
  type(1);
  EXPECT_EQ(bytesOf(journal->path()), expected);
  EXPECT_FALSE(journal->incomplete());
  EXPECT_EQ(parseKeyScript(bytesOf(journal->path())).size(), 8u);

  // Refused for longer than the bytes kept: the keys from there on are lost,
  // the file is a valid script of those before, and the advice says so.
  limitTo(expected.size());
  type(static_cast<int>(KeyJournal::kUnwrittenBytesKept / 8) + 10);
  limitTo(saved.rlim_cur);
  type(3);
  journal->finish();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_TRUE(journal->incomplete());
  const std::string written = bytesOf(journal->path());
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_EQ(written.size() % 8, 0u);
  EXPECT_NE(rescueAdvice(*journal, folder.path(), "pentra2-headless").find("incomplete"), std::string::npos);
}

TEST(KeyJournalTest, NamesAndSettings) {
  EXPECT_TRUE(isJournalName("2025-03-14_15-04-05.keys"));
  EXPECT_TRUE(isJournalName("2025-03-14_15-04-05-12.keys"));
  for (const char* name : {"2025-03-14_15-04-05.KEYS", "2025-03-14_15-04-5.keys", "2025-03-14_15-04-05-.keys",
                           "2025-03-14 15-04-05.keys", "TEST.PIC", "2025-03-14_15-04-05-x.keys",
                           "2025-03-14_15-04-05-1.keys", "2025-03-14_15-04-05-02.keys", "2025-03-14_15-04-05-100.keys",
                           "2025-00-14_15-04-05.keys", "2025-03-14_24-04-05.keys", "2025-03-14_15-60-05.keys"}) {
    EXPECT_FALSE(isJournalName(name)) << name;
  }
  EXPECT_TRUE(journalsWanted(nullptr));
  EXPECT_TRUE(journalsWanted("on"));
  for (const char* off : {"off", "OFF", "0", "no", "false"}) EXPECT_FALSE(journalsWanted(off)) << off;
}

}  // namespace
