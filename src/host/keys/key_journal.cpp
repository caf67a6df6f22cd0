#include "host/keys/key_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "device/descriptor.h"
#include "device/whole_number.h"
#include "host/keys/key_script.h"
#include "host/keys/run_record.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStamp = "0000-00-00_00-00-00";
constexpr std::string_view kExtension = ".keys";
constexpr int kAttempts = 99;  // the names of runs started in one second

bool sameFileSystem(const fs::path& a, const fs::path& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

std::uint64_t bytesTaken(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_blocks) * 512 : 0;
}

// The journal folder's own lock, held while journals are removed and while
// a new one is made and locked, so that retention never sees a new journal
// before its writer holds it.
Descriptor lockedFolder(const fs::path& folder) {
  Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.fd >= 0) lockExclusive(dir.fd);
  return dir;
}

struct JournalFile {
  fs::path path;
  std::uint64_t size = 0;
  timespec written{};
  int attempt = 1;
  bool running = false;  // its writer holds its lock
  Descriptor fd{-1};     // holds the lock while not running
  std::string continues;  // the journal its run went on from, as its record says
};

// "-12" of "..._15-04-05-12.keys" is 12; a name without it is 1.
int attemptOf(const std::string& name) {
  const std::size_t digits = name.size() - kStamp.size() - kExtension.size();
  return digits == 0 ? 1 : static_cast<int>(*wholeNumber(std::string_view(name).substr(kStamp.size() + 1, digits - 1), 0, kAttempts));
}

// Oldest first: by the time each was last written, then (a clock that
// does not tell them apart) by the start in the name and its number.
bool writtenBefore(const JournalFile& a, const JournalFile& b) {
  if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec < b.written.tv_sec;
  if (a.written.tv_nsec != b.written.tv_nsec) return a.written.tv_nsec < b.written.tv_nsec;
  const std::string stampA = a.path.filename().string().substr(0, kStamp.size());
  const std::string stampB = b.path.filename().string().substr(0, kStamp.size());
  if (stampA != stampB) return stampA < stampB;
  return a.attempt < b.attempt;
}

// The journal the run of journal went on from, as the record beside it
// says; "" for a first run, a run without a record (one that is running, or
// crashed) and a record that is no file.
std::string continuedJournal(const fs::path& journal) {
  struct stat info {};
  if (lstat(recordPathOf(journal).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  return continuedJournalOf(journal);
}

// The regular files of folder with a journal's name, oldest first, each
// locked unless its writer holds the lock.
std::vector<JournalFile> journalsIn(const fs::path& folder) {
  std::vector<JournalFile> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!isJournalName(name)) continue;
    JournalFile journal;
    journal.path = entry.path();
    journal.attempt = attemptOf(name);
    journal.fd = Descriptor(open(journal.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (journal.fd.fd < 0 || fstat(journal.fd.fd, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    journal.size = static_cast<std::uint64_t>(info.st_size);
    journal.written = info.st_mtim;
    journal.running = flock(journal.fd.fd, LOCK_EX | LOCK_NB) != 0;
    journal.continues = continuedJournal(journal.path);
    found.push_back(std::move(journal));
  }
  std::sort(found.begin(), found.end(), writtenBefore);
  return found;
}

// What a host keeps beside a journal: its record (run_record.h) and the
// folder "<journal>.before" (host/replay/kept_files.h).
void removeCompanions(const fs::path& journal) {
  std::error_code ignored;
  fs::remove(recordPathOf(journal), ignored);
  fs::remove_all(journal.string() + ".before", ignored);
}

// A first run's journal and every journal that goes on from it, directly
// or through others (an undo, a redo, going on after a stop): retention
// keeps or removes it whole. None of it is thinned out: a newer journal
// replays only what its run kept, so the commands an undo took back are in
// the older ones alone, the only way back to them once the run that could
// redo them is gone (closed, or crashed right after the undo).
struct Chain {
  std::vector<std::size_t> journals;  // in journalsIn's list, oldest first
  std::uint64_t bytes = 0;
  bool running = false;
};

// The chains of journals (oldest first), oldest first by their newest
// journal. A journal whose record names one that is gone (or none) starts
// a chain; records that name each other in a ring make one chain.
std::vector<Chain> chainsOf(const std::vector<JournalFile>& journals) {
  std::map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < journals.size(); ++i) byName[journals[i].path.filename().string()] = i;
  std::vector<std::size_t> joined(journals.size());  // each journal's link towards its chain's one
  std::iota(joined.begin(), joined.end(), 0);
  const auto chainOf = [&](std::size_t i) {
    while (joined[i] != i) i = joined[i] = joined[joined[i]];
    return i;
  };
  for (std::size_t i = 0; i < journals.size(); ++i) {
    const auto earlier = byName.find(journals[i].continues);
    if (earlier != byName.end()) joined[chainOf(i)] = chainOf(earlier->second);
  }
  std::vector<Chain> chains;
  std::map<std::size_t, std::size_t> chainAt;  // a chain's one journal -> its place in chains
  for (std::size_t i = 0; i < journals.size(); ++i) {
    const auto [at, added] = chainAt.try_emplace(chainOf(i), chains.size());
    if (added) chains.emplace_back();
    Chain& chain = chains[at->second];
    chain.journals.push_back(i);
    chain.bytes += journals[i].size;
    chain.running = chain.running || journals[i].running;
  }
  std::sort(chains.begin(), chains.end(),
            [](const Chain& a, const Chain& b) { return a.journals.back() < b.journals.back(); });
  return chains;
}

// Removes journal and its companions, if it is still the file that was
// locked (the name may have been given to another).
bool removeJournal(const JournalFile& journal) {
  struct stat locked {}, named {};
  if (fstat(journal.fd.fd, &locked) != 0 || lstat(journal.path.c_str(), &named) != 0 ||
      locked.st_ino != named.st_ino || locked.st_dev != named.st_dev) {
    return false;
  }
  if (unlink(journal.path.c_str()) != 0) return false;
  removeCompanions(journal.path);
  return true;
}

// removeOldJournals with the folder's lock held.
void removeOldJournalsLocked(const fs::path& folder, std::size_t keep, std::uint64_t maxBytes) {
  const std::vector<JournalFile> journals = journalsIn(folder);
  const std::vector<Chain> chains = chainsOf(journals);
  std::size_t count = chains.size();
  std::uint64_t bytes = 0;
  for (const Chain& chain : chains) bytes += chain.bytes;
  for (const Chain& chain : chains) {
    if (count + 1 <= keep && bytes <= maxBytes) break;
    // The newest goes only to make room in number: a chain too large
    // alone is the one a rescue wants.
    if (chain.running || (&chain == &chains.back() && count + 1 <= keep)) continue;
    bool whole = true;
    for (std::size_t i : chain.journals) {
      if (removeJournal(journals[i])) {
        bytes -= journals[i].size;
      } else {
        whole = false;
      }
    }
    if (whole) --count;
  }
}

// A path as one shell word: in single quotes, each quote written '\''.
std::string shellWord(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace

bool journalsWanted(const char* setting) {
  if (setting == nullptr) return true;
  std::string value(setting);
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
  return value != "off" && value != "0" && value != "no" && value != "false";
}

std::string journalName(std::chrono::system_clock::time_point start, int attempt) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(start);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string name = stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + std::string(kExtension);
}

bool isJournalName(std::string_view name) {
  if (name.size() < kStamp.size() + kExtension.size() || !name.ends_with(kExtension)) return false;
  for (std::size_t i = 0; i < kStamp.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
    if (kStamp[i] == '0' ? !digit : name[i] != kStamp[i]) return false;
  }
  // Month, day, hour, minute, second as strftime writes them.
  struct Field {
    std::size_t at;
    int low, high;
  };
  for (const Field field : {Field{5, 1, 12}, Field{8, 1, 31}, Field{11, 0, 23}, Field{14, 0, 59}, Field{17, 0, 60}}) {
    const int value = (name[field.at] - '0') * 10 + (name[field.at + 1] - '0');
    if (value < field.low || value > field.high) return false;
  }
  const std::string_view rest = name.substr(kStamp.size(), name.size() - kStamp.size() - kExtension.size());
  if (rest.empty()) return true;
  // "-2" to the last attempt, as journalName writes the number.
  const auto attempt = rest.size() > 1 && rest[0] == '-' && rest[1] != '0'
                           ? wholeNumber(rest.substr(1), 0, kAttempts - 1)
                           : std::nullopt;
  return attempt && *attempt >= 2;
}

void removeOldJournals(const fs::path& folder, std::size_t keep, std::uint64_t maxBytes) {
  const Descriptor lock = lockedFolder(folder);
  if (lock.fd >= 0) removeOldJournalsLocked(folder, keep, maxBytes);
}

KeyJournal::KeyJournal(fs::path startFolder, std::chrono::system_clock::time_point start)
    : folder_(std::move(startFolder) / kJournalFolder), start_(start) {}

std::unique_ptr<KeyJournal> KeyJournal::start(const fs::path& startFolder,
                                               std::chrono::system_clock::time_point now) {
  std::unique_ptr<KeyJournal> journal(new KeyJournal(startFolder, now));
  if (!journal->make()) return nullptr;
  return journal;
}

// The folder (made when missing), retention, then the file, locked before
// the folder's lock is let go.
bool KeyJournal::make() {
  if (mkdir(folder_.c_str(), 0777) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  const Descriptor lock = lockedFolder(folder_);
  if (lock.fd < 0) return false;
  removeOldJournalsLocked(folder_, kJournalsKept, kJournalBytesKept);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    fs::path path = folder_ / journalName(start_, attempt);
    // Keys are private: only the user reads them.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    flock(fd, LOCK_EX | LOCK_NB);  // a new file: no one else holds it
    fd_ = fd;
    path_ = std::move(path);
    if (made_) made_(path_);
    return true;
  }
  return false;
}

KeyJournal::~KeyJournal() {
  if (fd_ >= 0) close(fd_);
}

void KeyJournal::waited() { afterWait_ = true; }

void KeyJournal::took(const std::optional<KeyEvent>& key, KeyReader reader) {
  // A command read drops Ctrl+Break and reads on as if it had not come; on
  // the headless host it would end the read at once.
  if (key && key->ctrlBreak && reader == KeyReader::Poll) return;
  if (!key) {
    if (afterWait_) ++emptyLooks_;
    afterWait_ = false;
    return;
  }
  std::string text;
  if (emptyLooks_ > 0) text = "{wait " + std::to_string(emptyLooks_) + "}";
  text += scriptTextOf(*key);
  text += '\n';
  emptyLooks_ = 0;
  afterWait_ = false;
  if (line_) line_(text, *key, reader);
  write(text);
}

std::unique_ptr<KeyJournal> KeyJournal::startFor(Host& host, const fs::path& startFolder,
                                                  std::function<void(const fs::path&)> made) {
  std::unique_ptr<KeyJournal> journal(new KeyJournal(startFolder, std::chrono::system_clock::now()));
  journal->made_ = std::move(made);
  host.keys.watch(journal->watch());
  return journal;
}

KeyWatch KeyJournal::watch() {
  return KeyWatch{[this](const std::optional<KeyEvent>& key, KeyReader reader) { took(key, reader); },
                  [this] { waited(); }};
}

void KeyJournal::finish() {
  if (path_.empty()) return;
  if (emptyLooks_ > 0) write("{wait " + std::to_string(emptyLooks_) + "}\n");
  emptyLooks_ = 0;
  if (!writeUnwritten()) incomplete_ = true;
}

// One write per key (unless held), so that a crash or a kill of the program
// loses none.
// What a full disk refuses is written before the next key, so the journal
// goes on whole once there is room again; a key that finds
// kUnwrittenBytesKept waiting is lost, and so is every one after it (the
// file stays a script that replays the keys up to there).
void KeyJournal::write(const std::string& text) {
  if (path_.empty()) {
    if (unmakeable_) return;
    if (!make()) {
      unmakeable_ = true;
      return;
    }
  }
  if (incomplete_ || unwritten_.size() + text.size() > kUnwrittenBytesKept) {
    incomplete_ = true;
    writeUnwritten();
    return;
  }
  unwritten_ += text;
  if (!held_ || unwritten_.size() >= kHeldBytes) writeUnwritten();
}

void KeyJournal::holdWrites(bool held) {
  held_ = held;
  if (!held_ && !path_.empty()) writeUnwritten();
}

bool KeyJournal::writeUnwritten() {
  while (!unwritten_.empty()) {
    const ssize_t wrote = ::write(fd_, unwritten_.data(), unwritten_.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    unwritten_.erase(0, static_cast<std::size_t>(wrote));
  }
  return true;
}

std::uint64_t KeyJournal::bytesOn(const fs::path& folder) const {
  if (!sameFileSystem(folder, folder_)) return 0;
  std::uint64_t bytes = bytesTaken(folder_);
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(folder_, error);
       !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    bytes += bytesTaken(entry->path());
  }
  return bytes;
}

std::string rescueAdvice(const KeyJournal& journal, const fs::path& startFolder,
                         const std::string& headlessProgram) {
  if (journal.path().empty()) return "";
  const fs::path png = startFolder / (journal.path().stem().string() + "-rescued.png");
  return "pentra2: the keys of this run are kept in " + journal.path().string() +
         "\npentra2: to get the drawing back as a PNG, run:\n  " + shellWord(headlessProgram) +
         " --copy-dir " + shellWord(startFolder.string()) + " --keys-file " +
         shellWord(journal.path().string()) + " --until-stop --screen " + shellWord(png.string()) + "\n" +
         (journal.incomplete() ? "pentra2: the journal is incomplete: the disk was full, so the keys after its end are "
                                 "missing and the drawing comes back as it was then\n"
                               : "");
}
