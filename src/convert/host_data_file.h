// Host files of the converter: the program's number-line files at any host
// name, and the one way every output file is written. A file is written to
// a temporary name in the target's folder and renamed into place when it is
// complete (openFileInFolder and commitFile), so a failure leaves no
// half-written file; "-" stands for standard output. What fails throws, as
// convert/faults.h tells: the refusals of a file as ConvertError naming it.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "convert/faults.h"
#include "convert/number_lines.h"
#include "device/data_file.h"
#include "device/descriptor.h"

// What becomes of a file that is already at an output's name.
enum class Existing { Refuse, Replace };

// The name that stands for standard input or standard output.
bool isStandardStream(const std::filesystem::path& path);

// Writes the output path: refuses a folder, a missing folder, or a file
// that is there already unless existing is Replace; then write fills the
// new file it is handed (by a path that reaches that very file), which
// takes the output's place when write returns; what write throws leaves the
// output as it was. The output's folder is opened once, and every check,
// open and rename is made relative to it, never through a link at the
// output's name or a temporary one. For "-" the file lies in the temporary
// folder and is copied to standard output.
void writeOutputFile(const std::filesystem::path& path, Existing existing,
                     const std::function<void(const std::filesystem::path& file)>& write);

// Writes the output path through writeOutputFile, its faults noted in
// faults (Rank::Output). fill runs once: with the file to write, or with
// none when the output was refused before, so that the input is read all
// the same, for its own faults. What fill writes takes the output's place
// only when no fault at all was noted.
void fillOutputFile(const std::filesystem::path& path, Existing existing, Faults& faults,
                    const std::function<void(const std::optional<std::filesystem::path>& file)>& fill);


// What reading a data file found: the check of every byte of the file, and
// the program's reader's stop when it failed.
struct CheckedRead {
  NumberLines lines;
  std::optional<ProgramStop> stop;
};

// Runs read on the data file at path (the file handed on is name; it
// opens path) while its bytes are checked as number lines, in one pass that
// holds one block at a time; after a stop of the reader the rest of the
// file is still checked. A file that cannot be opened is thrown as before.
CheckedRead readCheckedDataFile(const std::filesystem::path& path,
                                const std::function<void(DataFile&, std::string_view name)>& read);
void writeHostDataFile(const std::filesystem::path& path,
                       const std::function<void(DataFile&, std::string_view name)>& write,
                       Existing existing = Existing::Refuse);

// A new, empty file of the temporary folder under a name of its own,
// removed with this object: made without following a link at that name,
// and reached from then on through its descriptor and the folder's handle.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return file_.fd; }
  const Descriptor& folder() const { return folder_; }
  const std::string& name() const { return name_; }
  // The file made, whatever becomes of its name.
  std::filesystem::path path() const { return descriptorPath(file_.fd); }
  // The file that has the name now (a write may have put a new one there),
  // open for reading; never through a link.
  Descriptor reopened() const;

 private:
  Descriptor folder_;
  std::string name_;
  Descriptor file_;
};

// Standard input copied into a file of the temporary folder, for readers
// that open a file by name (some more than once); removed with this object.
class StandardInputCopy {
 public:
  StandardInputCopy();
  const std::filesystem::path& path() const { return path_; }

 private:
  ScratchFile scratch_;
  std::filesystem::path path_;
};

// The folder that holds path ("." for a bare name).
std::filesystem::path folderOf(const std::filesystem::path& path);

// Refuses a missing input, a folder, or anything else that is not a
// regular file (a FIFO, a device) before it is opened.
void requireInputFile(const std::filesystem::path& path);

// Refuses an output that is the very file its input is (a link to it, or
// standard input, included), whatever --force says.
void refuseItsInput(const std::filesystem::path& in, const std::filesystem::path& out);

// Whether the program's Load can open a file of this name ("NAME.PIC", NAME
// of 1 to 8 characters of a DOS name, any case).
bool loadableName(const std::string& name);
// What a picture file of another name is told.
inline constexpr const char* kUnloadableName =
    "the program's Load opens only names of up to 8 characters with the extension .PIC";
