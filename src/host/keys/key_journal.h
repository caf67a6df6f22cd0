// The key journal: every key the program takes, in the order it takes them,
// written as a key script of pentra2-headless, one file per run in the start
// folder's PENTRA2.JNL folder. Replayed on the headless host it gives the same
// screens and picture files, so a drawing lost to a fatal report can be got
// back. Plain C++ (no window system): any host whose keys go through a
// KeyQueue can keep one.
//
// What the replay needs is what the program saw: the keys, and how many of
// its looks at an empty queue (each ends with a wait of one frame on the
// headless host) came before each of them. So every wait that ends with the
// next take finding nothing counts as one {wait 1}; keys typed ahead and
// taken without a wait need none; keys thrown away unread (the typed-ahead
// keys cleared before a prompt) and Ctrl+Break where a command is read
// (which drops it) are not written.
//
// A run that starts by replaying an earlier run's keys (the window's undo,
// host/replay/) takes them as keys too, so its journal begins with them: every
// journal is the key script of a whole run from the program's start.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "device/drive.h"
#include "device/host.h"
#include "device/key_queue.h"

// The journals are in the start folder's kJournalFolder (device/drive.h),
// which the program never reaches.
inline constexpr std::size_t kJournalsKept = 20;
inline constexpr std::uint64_t kJournalBytesKept = 50ull * 1024 * 1024;

// PENTRA2_JOURNAL=off (or 0, no, false) turns journals off.
bool journalsWanted(const char* setting);

// "2025-03-14_15-04-05.keys": the start time, local; "-2", "-3", ... is put
// before ".keys" when a run started in the same second.
std::string journalName(std::chrono::system_clock::time_point start, int attempt);
// Exactly the names journalName gives: the only files retention removes.
bool isJournalName(std::string_view name);

// Removes the oldest chains of journals of folder, each whole with what a
// host keeps beside its journals ("<journal>.run", "<journal>.before/"),
// until at most keep - 1 chains are left whose journals' sizes add up to at
// most maxBytes (but the newest, whatever its size), making room for one
// more. A chain is a first run's journal and every journal that goes on
// from it, directly or through others, as their records say (run_record.h):
// the runs of one session of undos, redos and going on count as one. Oldest
// is by the time its newest journal was last written (the clock's, whatever
// the time zone), not by its name. A chain with a journal a running program
// writes (it holds a lock on it) is never removed; other files are never
// touched.
void removeOldJournals(const std::filesystem::path& folder, std::size_t keep, std::uint64_t maxBytes);

class KeyJournal {
 public:
  // A new journal in startFolder/PENTRA2.JNL (made when missing), after the
  // old ones beyond the last kJournalsKept (or kJournalBytesKept) are
  // removed; nullptr when it cannot be written (a read-only folder).
  static std::unique_ptr<KeyJournal> start(const std::filesystem::path& startFolder,
                                           std::chrono::system_clock::time_point now);
  // This run's journal, fed by every key the program takes from host. Its
  // file is made as start makes it when the first key is taken, so a run
  // that takes none (a start that fails at once) leaves nothing and removes
  // nothing; made is told its path then. When it cannot be made, the
  // program runs as it would without.
  static std::unique_ptr<KeyJournal> startFor(Host& host, const std::filesystem::path& startFolder,
                                              std::function<void(const std::filesystem::path&)> made = {});
  ~KeyJournal();
  KeyJournal(const KeyJournal&) = delete;
  KeyJournal& operator=(const KeyJournal&) = delete;

  // What the program's key queue does, on the program thread.
  void waited();
  void took(const std::optional<KeyEvent>& key, KeyReader reader);
  // Feeds this journal from a key queue.
  KeyWatch watch();
  // Told each line as it is written: the key, its waits before it, its line
  // end (an undo keeps the run's keys in memory from these).
  void onLine(std::function<void(const std::string& line, const KeyEvent& key, KeyReader reader)> told) {
    line_ = std::move(told);
  }
  // The waits after the last key, written when the program has ended.
  void finish();
  // While held, the keys' lines are written in chunks of up to
  // kHeldBytes, not one write a key: the keys a replay takes, which
  // the journal it replays holds already.
  void holdWrites(bool held);

  // "" until the file is made.
  const std::filesystem::path& path() const { return path_; }
  // Whether keys the program took are missing from the file: the disk
  // refused them for longer than kUnwrittenBytesKept could hold.
  bool incomplete() const { return incomplete_; }
  // The bytes the journal folder and everything in it take, when folder is
  // on the same file system (Host::ownFilesBytes).
  std::uint64_t bytesOn(const std::filesystem::path& folder) const;

  // What a full disk refused, kept to be written before the next key.
  static constexpr std::size_t kUnwrittenBytesKept = 1024 * 1024;
  static constexpr std::size_t kHeldBytes = 64 * 1024;

 private:
  KeyJournal(std::filesystem::path startFolder, std::chrono::system_clock::time_point start);
  bool make();
  void write(const std::string& text);
  bool writeUnwritten();

  std::filesystem::path folder_;  // the journal folder
  std::chrono::system_clock::time_point start_;
  std::function<void(const std::filesystem::path&)> made_;
  std::function<void(const std::string&, const KeyEvent&, KeyReader)> line_;
  int fd_ = -1;                   // holds the lock that keeps retention off the file
  bool unmakeable_ = false;
  std::filesystem::path path_;
  std::string unwritten_;
  bool incomplete_ = false;
  bool held_ = false;
  long emptyLooks_ = 0;  // waits since the last key whose next take found nothing
  bool afterWait_ = false;
};

// The lines a window program writes after a fatal stop: where the journal is
// and the one command that gets the drawing back as a PNG, and whether the
// journal misses keys; "" when the run made no journal.
std::string rescueAdvice(const KeyJournal& journal, const std::filesystem::path& startFolder,
                         const std::string& headlessProgram);
