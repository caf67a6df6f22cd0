// The picture files a run replaced, kept as they were before the run first
// wrote over each, so that a replay of its keys reads what it read. They are
// in the journal folder, in "<journal>.before/" beside the run's journal:
// copies under their paths relative to the start folder, and ".absent", the
// paths (one a line) of files that were not there before the run wrote them.
// A run that replays an earlier one's keys starts with the earlier one's
// kept files, so the folder keeps the files as the first run of the chain
// found them.
//
// A run's replay may also leave the folder otherwise than the live runs
// before it did: a Save that was undone left its file. So when a replay
// ends, the files that the scratch drive has otherwise than the folder are
// kept too, as the folder has them, in ".at/LINES/" (the same form), and a
// later replay puts them in its scratch drive when it has taken that many
// of the journal's lines: the keys after them were taken with the folder so.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

class KeptFiles {
 public:
  KeptFiles() = default;
  // The kept files of the journal at journal (read when there already).
  explicit KeptFiles(const std::filesystem::path& journal);

  // The folder of the journal's kept files.
  static std::filesystem::path folderOf(const std::filesystem::path& journal);

  // Takes an earlier run's kept files as this run's own (linked, else copied).
  void inherit(const KeptFiles& earlier);
  // Keeps startFolder/relative as it is now, unless it is kept already.
  void keep(const std::filesystem::path& startFolder, const std::filesystem::path& relative);
  // Makes scratch (a new empty folder) the start folder as the first run of
  // the chain found it: everything but the journal folder (an empty one in
  // its place), the kept files put back, the absent ones left out.
  void fillScratch(const std::filesystem::path& startFolder, const std::filesystem::path& scratch) const;

  // A replay of `line` lines has ended in scratch: the files of startFolder
  // that differ from it (of those kept and those the replay wrote) are kept
  // as the state at line, in place of the states kept at line and after.
  void noteState(std::size_t line, const std::filesystem::path& startFolder, const std::filesystem::path& scratch,
                 const std::set<std::string>& written);
  // The lines with a state, and the state kept at one, which putBack puts
  // in a scratch drive.
  std::vector<std::size_t> stateLines() const;
  KeptFiles stateAt(std::size_t line) const;
  void putBack(const std::filesystem::path& scratch) const;

  bool empty() const { return kept_.empty(); }

 private:
  struct Folder {
    std::filesystem::path path;
  };
  // The kept files of a folder of them (a journal's, or a state's).
  explicit KeptFiles(Folder folder);
  void noteAbsent(const std::string& relative);

  std::filesystem::path folder_;
  std::set<std::string> kept_;    // relative paths kept, copied or absent
  std::set<std::string> absent_;
};
