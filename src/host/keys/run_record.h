// What a run's journal does not say, in "<journal>.run" beside it, written
// when the run ends: the run it went on from, how it stopped, and the lines
// (from 1) of the journal where its commands start. The journal itself stays
// a key script of every key the program took, from the start of the
// program: a run that goes on from an earlier one (an undo, a redo, "go on"
// after a stop, --resume) begins with the earlier run's keys that it
// replayed, so pentra2-headless replays any journal alone. For example:
//
//   continues 2025-03-14_15-04-05.keys 57
//   stop error
//   commands 2 5 9 57
//
// "continues NAME LINES": this run first replayed the first LINES lines of
// the journal NAME (in the same folder). "stop" is quit, close, error or
// break.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct RunRecord {
  std::string continues;      // the earlier journal's name, "" for a first run
  std::size_t replayed = 0;   // the lines of it replayed
  std::string stop;           // quit, close, error, break
  std::vector<std::size_t> commandLines;  // 0-based here, 1-based in the file

  bool operator==(const RunRecord&) const = default;
};

std::filesystem::path recordPathOf(const std::filesystem::path& journal);
std::string recordText(const RunRecord& record);
// nullopt for text that is not a record.
std::optional<RunRecord> parseRecord(const std::string& text);
void writeRecord(const std::filesystem::path& journal, const RunRecord& record);
std::optional<RunRecord> readRecord(const std::filesystem::path& journal);
// The journal the run of journal went on from, from the first line of its
// record alone; "" for none.
std::string continuedJournalOf(const std::filesystem::path& journal);

// Where a run that goes on from journal replays to: before the command that
// stopped it (a quit, a report, a break), else (closed, or no record: a
// crash) all its keys.
std::size_t resumeLines(const std::optional<RunRecord>& record, std::size_t keyLines);

// The key lines of a journal file: one a key; a last line of waits alone
// and a last item cut short are left out.
std::vector<std::string> journalKeyLines(const std::string& text);
// Those of the journal file (none when it cannot be read).
std::vector<std::string> readJournalKeyLines(const std::filesystem::path& journal);

// The newest journal of a journal folder, by the time it was last written;
// nullopt when there is none.
std::optional<std::filesystem::path> newestJournal(const std::filesystem::path& folder);
