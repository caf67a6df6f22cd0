/*
 * Keeps a small text record beside a key journal, telling how the run ended and which run it
 * continued, and reads both back for a later run. recordText and parseRecord must agree on the
 * words and on line numbers, counted from 1 in the file but from 0 in memory. The journal is cut
 * into the lines that hold keys, and resumeLines takes from the record how many of them to replay.
 */
#include "host/replay/run_record.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "host/keys/key_journal.h"
#include "host/keys/key_script.h"

namespace fs = std::filesystem;

fs::path recordPathOf(const fs::path& journal) { return fs::path(journal.string() + ".run"); }

// Command lines {0, 3} are written as "commands 1 4"; a run that continues nothing gets no
// continues line.
std::string recordText(const RunRecord& record) {
  std::string text;
  if (!record.continues.empty()) {
    text += "continues " + record.continues + " " + std::to_string(record.replayed) + "\n";
  }
  text += "stop " + record.stop + "\ncommands";
  for (std::size_t line : record.commandLines) text += " " + std::to_string(line + 1);
  return text + "\n";
}

std::optional<RunRecord> parseRecord(const std::string& text) {
  RunRecord record;
  std::istringstream lines(text);
  bool stopped = false;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "continues") {
      if (!(words >> record.continues >> record.replayed)) return std::nullopt;
    } else if (word == "stop") {
      if (!(words >> record.stop)) return std::nullopt;
      stopped = true;
    } else if (word == "commands") {
      for (std::size_t at = 0; words >> at;) {
        // Zero is no line number here, and at - 1 would wrap around.
        if (at == 0) return std::nullopt;
        record.commandLines.push_back(at - 1);
      }
      // The loop ends on any failed read; only the end of the line shows that the list was numbers
      // throughout.
      if (!words.eof()) return std::nullopt;
    } else if (!word.empty()) {
      return std::nullopt;
    }
  }
  if (!stopped) return std::nullopt;
  return record;
}

void writeRecord(const fs::path& journal, const RunRecord& record) {
  std::ofstream(recordPathOf(journal)) << recordText(record);
}

namespace {

// nullopt only when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> fileText(const fs::path& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::optional<RunRecord> readRecord(const fs::path& journal) {
  const std::optional<std::string> text = fileText(recordPathOf(journal));
  return text ? parseRecord(*text) : std::nullopt;
}

std::vector<std::string> readJournalKeyLines(const fs::path& journal) {
  return journalKeyLines(fileText(journal).value_or(""));
}

std::size_t resumeLines(const std::optional<RunRecord>& record, std::size_t keyLines) {
  if (!record || record->stop == "close" || record->commandLines.empty()) return keyLines;
  return std::min(record->commandLines.back(), keyLines);
}

std::vector<std::string> journalKeyLines(const std::string& text) {
  std::vector<std::string> lines;
  const std::string_view whole = wholeItemsOf(text);
  std::size_t start = 0;
  while (start < whole.size()) {
    std::size_t end = whole.find('\n', start);
    end = end == std::string_view::npos ? whole.size() : end + 1;
    const std::string line(whole.substr(start, end - start));
    start = end;
    // A line of waits alone (the end of a run) takes no key.
    bool key = false;
    for (const ScriptItem& item : parseKeyScript(line)) key = key || std::holds_alternative<KeyEvent>(item);
    // A last line without a line end gets one, so each returned line ends the same way.
    if (key) lines.push_back(line.back() == '\n' ? line : line + "\n");
  }
  return lines;
}

std::optional<fs::path> newestJournal(const fs::path& folder) {
  std::optional<fs::path> newest;
  fs::file_time_type newestTime{};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!isJournalName(entry.path().filename().string()) || !entry.is_regular_file(error)) continue;
    const fs::file_time_type written = entry.last_write_time(error);
    // The first journal is taken whatever its time, and equal times go to the greater path, so the
    // folder's order does not matter.
    if (!newest || written > newestTime || (written == newestTime && entry.path() > *newest)) {
      newest = entry.path();
      newestTime = written;
    }
  }
  return newest;
}
