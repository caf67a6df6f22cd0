// Where a replay's keys come from: the text of --keys, or a key script file
// read where it lies, a piece at a time, from its start for each pass (a
// check, then the run), so that a file of any length is replayed in the same
// memory. A file cut inside its last {...} (a journal of a run that was
// killed) is taken up to its last whole item; a text is taken as it is.
#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/keys/script_bytes.h"

// A keys file that is not there, cannot be read, or is no regular file (a
// FIFO, a device, a folder: it could not be read twice, or not to its end).
struct KeyFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class KeySource {
 public:
  static KeySource ofText(std::string text);
  // Throws KeyFileError.
  static KeySource ofFile(const std::filesystem::path& path);

  // The script's bytes from its start, up to its last whole item.
  ScriptBytes fromStart();
  // Where the script was cut short inside its last {...}: the byte (from 1)
  // it is taken up to; none when it ends whole.
  std::optional<std::size_t> cutAt() const { return cutAt_; }

 private:
  explicit KeySource(std::unique_ptr<std::istream> in);
  void takeWholeItems();

  std::unique_ptr<std::istream> in_;
  std::size_t length_ = ScriptBytes::kWholeStream;
  std::optional<std::size_t> cutAt_;
};
