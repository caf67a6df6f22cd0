/*
 * Serves a script's bytes from one stream, rewound for each pass, so passes run one after another.
 * ofFile scans the file once to set length_, the limit for later passes; ofText skips that scan.
 */
#include "app/shared/key_source.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "host/keys/key_script.h"

namespace fs = std::filesystem;

KeySource::KeySource(std::unique_ptr<std::istream> in) : in_(std::move(in)) {}

void KeySource::takeWholeItems() {
  ScriptBytes bytes = fromStart();
  const std::size_t whole = wholeItemsLength(bytes);
  // With 14 bytes read and 10 in whole items, length_ becomes 10 and cutAt_ 11.
  if (whole < bytes.position()) {
    length_ = whole;
    cutAt_ = whole + 1;
  }
}

KeySource KeySource::ofText(std::string text) { return KeySource(std::make_unique<std::istringstream>(std::move(text))); }

KeySource KeySource::ofFile(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A missing path gets past this test and fails at the open below.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    throw KeyFileError("the keys file " + path.string() + " is not a regular file (a FIFO, a device or a folder is not read)");
  }
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*file) throw KeyFileError("cannot read the keys file " + path.string());
  KeySource source(std::move(file));
  source.takeWholeItems();
  return source;
}

ScriptBytes KeySource::fromStart() {
  // Drops the end-of-file state an earlier pass may have left, which would make reads fail.
  in_->clear();
  in_->rdbuf()->pubseekpos(0, std::ios::in);
  return ScriptBytes(*in_, length_);
}
