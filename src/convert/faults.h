// How the converter's failures travel. A step that fails throws (the
// converter's own faults as ConvertError, the device's as ProgramStop, the
// system's as std::system_error, the PNG files' as std::runtime_error); a
// conversion runs its steps through one Faults, the one place where a
// failure becomes a fault, which keeps the fault to report: of all a
// conversion finds, the first of the highest rank. The conversion reads
// its input once whatever fails, and reports at the end, once: the fault
// kept, as a ConvertError, the one exception the converter's callers see.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// A conversion that failed, or a warning about one: the file concerned and
// one line of text.
struct FileNote {
  std::string file;
  std::string text;
};
struct ConvertError : FileNote {};

// A fault the converter finds itself, about the file of the step that
// throws it.
[[noreturn]] void refuse(const std::string& text);
// The same about file.
[[noreturn]] void failOn(const std::filesystem::path& file, const std::string& text);

// What a fault is about, highest rank first.
enum class Rank {
  Input,        // the input cannot be read, or its bytes are not a file of its kind
  InputValues,  // what its numbers say: bounds, pixel values, a title image's header
  Size,         // what the input would become is too large
  Output,       // the output cannot be written
};

class Faults {
 public:
  // Runs step, noting what it throws as a fault of this rank about file (a
  // ConvertError that names a file keeps it); returns whether it
  // succeeded. A step is not run when a fault of its rank or a higher one
  // is kept already: its own could not be reported, and a conversion that
  // failed writes nothing. Anything else than the failures above passes on.
  template <typename Step>
  bool run(Rank rank, const std::filesystem::path& file, Step&& step) {
    if (outranked(rank)) return false;
    try {
      step();
      return true;
    } catch (...) {
      noteThrown(rank, file);
      return false;
    }
  }

  void note(Rank rank, const std::filesystem::path& file, const std::string& text);
  bool any() const { return kept_.has_value(); }

  // Throws the fault kept, if any. Inside a step run by run() it also ends
  // that step; noting the fault there again changes nothing.
  void report() const;

 private:
  bool outranked(Rank rank) const { return kept_ && kept_->rank <= rank; }
  void noteThrown(Rank rank, const std::filesystem::path& file);

  struct Kept {
    Rank rank;
    ConvertError fault;
  };
  std::optional<Kept> kept_;
};
