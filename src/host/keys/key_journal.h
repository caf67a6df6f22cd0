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
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/host.h"
#include "device/key_queue.h"

// The folder in the start folder that holds the journals. Its files can
// never be opened by the program: their names are longer than the 8 + 3 a
// DOS name part has.
inline constexpr const char* kJournalFolder = "PENTRA2.JNL";
// A folder name that is kJournalFolder's in any case of letters.
bool isJournalFolderName(std::string_view name);
inline constexpr std::size_t kJournalsKept = 20;
inline constexpr std::uint64_t kJournalBytesKept = 50ull * 1024 * 1024;

// PENTRA2_JOURNAL=off (or 0, no, false) turns journals off.
bool journalsWanted(const char* setting);

// "2025-03-14_15-04-05.keys": the start time, local; "-2", "-3", ... is put
// before ".keys" when a run started in the same second.
std::string journalName(std::chrono::system_clock::time_point start, int attempt);
bool isJournalName(std::string_view name);

// Removes the oldest journals of folder until at most keep - 1 are left whose
// sizes add up to at most maxBytes, making room for one more. Other files
// are never touched.
void removeOldJournals(const std::filesystem::path& folder, std::size_t keep, std::uint64_t maxBytes);

class KeyJournal {
 public:
  // A new journal in startFolder/PENTRA2.JNL (made when missing), after the
  // old ones beyond the last kJournalsKept (or kJournalBytesKept) are
  // removed; nullptr when it cannot be written (a read-only folder), and
  // the program runs as it would without.
  static std::unique_ptr<KeyJournal> start(const std::filesystem::path& startFolder,
                                           std::chrono::system_clock::time_point now);
  // This run's journal, started now, fed by every key the program takes
  // from host; nullptr as start gives.
  static std::unique_ptr<KeyJournal> startFor(Host& host, const std::filesystem::path& startFolder);
  ~KeyJournal();
  KeyJournal(const KeyJournal&) = delete;
  KeyJournal& operator=(const KeyJournal&) = delete;

  // What the program's key queue does, on the program thread.
  void waited();
  void took(const std::optional<KeyEvent>& key, KeyReader reader);
  // Feeds this journal from a key queue.
  KeyWatch watch();
  // The waits after the last key, written when the program has ended.
  void finish();

  const std::filesystem::path& path() const { return path_; }
  // The bytes the journal folder and its journals take, when folder is on
  // the same file system (Host::ownFilesBytes).
  std::uint64_t bytesOn(const std::filesystem::path& folder) const;

 private:
  KeyJournal(int fd, std::filesystem::path path);
  void write(const std::string& text);

  int fd_;
  std::filesystem::path path_;
  long emptyLooks_ = 0;  // waits since the last key whose next take found nothing
  bool afterWait_ = false;
};

// The lines a window program writes after a fatal stop: where the journal is
// and the one command that gets the drawing back as a PNG.
std::string rescueAdvice(const KeyJournal& journal, const std::filesystem::path& startFolder,
                         const std::string& headlessProgram);
