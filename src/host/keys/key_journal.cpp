#include "host/keys/key_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "device/upper_case.h"
#include "host/keys/key_script.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStamp = "0000-00-00_00-00-00";
constexpr std::string_view kExtension = ".keys";

bool sameFileSystem(const fs::path& a, const fs::path& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

std::uint64_t bytesTaken(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_blocks) * 512 : 0;
}

struct JournalFile {
  fs::path path;
  std::uint64_t size = 0;
};

// Oldest first: the names start with the time.
std::vector<JournalFile> journalsIn(const fs::path& folder) {
  std::vector<JournalFile> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!isJournalName(entry.path().filename().string()) || !entry.is_regular_file(error)) continue;
    found.push_back({entry.path(), entry.file_size(error)});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return found;
}

// A path as one shell word: in single quotes, each quote written '\''.
std::string shellWord(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace

bool isJournalFolderName(std::string_view name) { return upperCase(name) == kJournalFolder; }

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
  std::string_view rest = name.substr(kStamp.size(), name.size() - kStamp.size() - kExtension.size());
  if (rest.empty()) return true;
  return rest.size() > 1 && rest[0] == '-' &&
         std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

void removeOldJournals(const fs::path& folder, std::size_t keep, std::uint64_t maxBytes) {
  std::vector<JournalFile> journals = journalsIn(folder);
  std::size_t kept = 0;
  std::uint64_t keptBytes = 0;
  for (auto it = journals.rbegin(); it != journals.rend(); ++it) {
    if (kept + 1 < keep && keptBytes + it->size <= maxBytes) {
      ++kept;
      keptBytes += it->size;
      continue;
    }
    std::error_code error;
    fs::remove(it->path, error);
  }
}

std::unique_ptr<KeyJournal> KeyJournal::start(const fs::path& startFolder,
                                               std::chrono::system_clock::time_point now) {
  const fs::path folder = startFolder / kJournalFolder;
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return nullptr;
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
  removeOldJournals(folder, kJournalsKept, kJournalBytesKept);
  for (int attempt = 1; attempt < 100; ++attempt) {
    fs::path path = folder / journalName(now, attempt);
    // Keys are private: only the user reads them.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0600);
    if (fd >= 0) return std::unique_ptr<KeyJournal>(new KeyJournal(fd, std::move(path)));
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

KeyJournal::KeyJournal(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}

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
  write(text);
}

std::unique_ptr<KeyJournal> KeyJournal::startFor(Host& host, const fs::path& startFolder) {
  std::unique_ptr<KeyJournal> journal = start(startFolder, std::chrono::system_clock::now());
  if (journal) host.keys.watch(journal->watch());
  return journal;
}

KeyWatch KeyJournal::watch() {
  return KeyWatch{[this](const std::optional<KeyEvent>& key, KeyReader reader) { took(key, reader); },
                  [this] { waited(); }};
}

void KeyJournal::finish() {
  if (emptyLooks_ > 0) write("{wait " + std::to_string(emptyLooks_) + "}\n");
  emptyLooks_ = 0;
}

// One write per key, so that a crash or a kill of the program loses none.
// A journal that cannot be written any more (a full disk) just stops.
void KeyJournal::write(const std::string& text) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < text.size()) {
    const ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
}

std::uint64_t KeyJournal::bytesOn(const fs::path& folder) const {
  const fs::path journals = path_.parent_path();
  if (!sameFileSystem(folder, journals)) return 0;
  std::uint64_t bytes = bytesTaken(journals);
  for (const JournalFile& journal : journalsIn(journals)) bytes += bytesTaken(journal.path);
  return bytes;
}

std::string rescueAdvice(const KeyJournal& journal, const fs::path& startFolder,
                         const std::string& headlessProgram) {
  const fs::path png = startFolder / (journal.path().stem().string() + "-rescued.png");
  return "pentra2: the keys of this run are kept in " + journal.path().string() +
         "\npentra2: to get the drawing back as a PNG, run:\n  " + shellWord(headlessProgram) +
         " --copy-dir " + shellWord(startFolder.string()) + " --keys-file " +
         shellWord(journal.path().string()) + " --until-stop --screen " + shellWord(png.string()) + "\n";
}
