/*
 * Turns a run's record into text and back, keeps it beside the journal, and works out from both
 * how much of an earlier run to replay. Writing goes through recordText and writeText; reading
 * goes through textOf and parseRecord, which share readContinues with the quicker look at the
 * first line alone. Line numbers are 0-based in memory and 1-based in the text, so the two
 * directions must shift by one in step.
 */
#include "host/keys/run_record.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

#include "device/whole_number.h"

#include "host/keys/key_journal.h"
#include "host/keys/key_script.h"
#include "host/keys/text_file.h"

namespace fs = std::filesystem;

// The suffix is added to the whole name, not put in place of its extension: a.keys gives
// a.keys.run.
fs::path recordPathOf(const fs::path& journal) { return fs::path(journal.string() + ".run"); }

std::string recordText(const RunRecord& record) {
  std::string text;
  // A first run has no "continues" line. When there is one it has to come first, since
  // continuedJournalOf looks at the first line alone.
  if (!record.continues.empty()) {
    text += "continues " + record.continues + " " + std::to_string(record.replayed) + "\n";
  }
  text += "stop " + record.stop + "\ncommands";
  for (std::size_t line : record.commandLines) text += " " + std::to_string(line + 1);
  return text + "\n";
}

namespace {

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> wordsOf(std::string_view line) {
  // The words are views into line, so the text behind it must outlive them.
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    // The last word has no blank after it; find_first_of then gives npos, which min turns into the
    // line's length.
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

std::optional<std::size_t> countOf(std::string_view word) {
  const std::optional<long long> value = wholeNumber(word, 0);
  if (!value) return std::nullopt;
  return static_cast<std::size_t>(*value);
}

// A "continues NAME LINES" line's words into record; false when they are
// not one.
bool readContinues(const std::vector<std::string_view>& words, RunRecord& record) {
  // The size is checked before words[2] is touched, and record is changed only after every check
  // has passed.
  const std::optional<std::size_t> replayed = words.size() == 3 ? countOf(words[2]) : std::nullopt;
  if (words.empty() || words[0] != "continues" || !replayed) return false;
  record.continues = std::string(words[1]);
  record.replayed = *replayed;
  return true;
}

}  // namespace

// Lines may come in any order and blank ones are skipped, but one unknown or malformed line
// rejects the whole text.
std::optional<RunRecord> parseRecord(const std::string& text) {
  RunRecord record;
  bool stopped = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::vector<std::string_view> words = wordsOf(std::string_view(text).substr(at, end - at));
    // Steps over the newline; after a last line without one, at lands past the size and the loop
    // ends.
    at = end + 1;
    if (words.empty()) continue;
    if (words[0] == "continues") {
      if (!readContinues(words, record)) return std::nullopt;
    } else if (words[0] == "stop") {
      if (words.size() != 2) return std::nullopt;
      record.stop = std::string(words[1]);
      stopped = true;
    } else if (words[0] == "commands") {
      for (std::size_t i = 1; i < words.size(); ++i) {
        const std::optional<std::size_t> line = countOf(words[i]);
        // Lines count from 1 in the text, and a 0 would wrap to a huge index when one is taken
        // off.
        if (!line || *line == 0) return std::nullopt;
        record.commandLines.push_back(*line - 1);
      }
    } else {
      return std::nullopt;
    }
  }
  // A "stop" line is the one line a record must have.
  if (!stopped) return std::nullopt;
  return record;
}

void writeRecord(const fs::path& journal, const RunRecord& record) {
  writeText(recordPathOf(journal), recordText(record));
}


std::optional<RunRecord> readRecord(const fs::path& journal) {
  const std::optional<std::string> text = textOf(recordPathOf(journal));
  return text ? parseRecord(*text) : std::nullopt;
}

std::string continuedJournalOf(const fs::path& journal) {
  // Its first line is all that is read: a long run's record lists thousands
  // of command lines after it, and retention asks this of every journal.
  const std::optional<std::string> start = textStartOf(recordPathOf(journal), 1024);
  if (!start) return "";
  RunRecord record;
  // With no newline in the bytes read, npos makes substr take them all.
  const std::string_view line = std::string_view(*start).substr(0, start->find('\n'));
  return readContinues(wordsOf(line), record) ? record.continues : "";
}

std::vector<std::string> readJournalKeyLines(const fs::path& journal) {
  return journalKeyLines(textOf(journal).value_or(""));
}

std::size_t resumeLines(const std::optional<RunRecord>& record, std::size_t keyLines) {
  if (!record || record->stop == "close" || record->commandLines.empty()) return keyLines;
  // The 0-based index of the last command's line is also the count of lines before it: "commands 2
  // 5 9 57" gives 56 lines to replay. The min keeps that within a journal that holds fewer lines.
  return std::min(record->commandLines.back(), keyLines);
}

// For example "a", "{wait 5}" and an unended "b" on three lines give two entries, "a" and "b",
// each ending in a newline. Each line is parsed alone, and a KeyScriptError from a malformed one
// passes to the caller.
std::vector<std::string> journalKeyLines(const std::string& text) {
  std::vector<std::string> lines;
  const std::string_view whole = wholeItemsOf(text);
  std::size_t start = 0;
  while (start < whole.size()) {
    std::size_t end = whole.find('\n', start);
    // The newline stays part of the line, and end becomes the start of the next.
    end = end == std::string_view::npos ? whole.size() : end + 1;
    const std::string line(whole.substr(start, end - start));
    start = end;
    // A line of waits alone (the end of a run) takes no key.
    bool key = false;
    for (const ScriptItem& item : parseKeyScript(line)) key = key || std::holds_alternative<KeyEvent>(item);
    if (key) lines.push_back(line.back() == '\n' ? line : line + "\n");
  }
  return lines;
}

std::optional<fs::path> newestJournal(const fs::path& folder) {
  std::optional<fs::path> newest;
  fs::file_time_type newestTime{};
  std::error_code error;
  // With the error code given, a folder that cannot be opened yields no entries, and so nullopt.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!isJournalName(entry.path().filename().string()) || !entry.is_regular_file(error)) continue;
    const fs::file_time_type written = entry.last_write_time(error);
    // Files written at the same time are told apart by the greater path, so the answer does not
    // hang on the order the folder lists them in.
    if (!newest || written > newestTime || (written == newestTime && entry.path() > *newest)) {
      newest = entry.path();
      newestTime = written;
    }
  }
  return newest;
}
