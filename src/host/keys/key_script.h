// The key script of the headless runner: characters typed one key each,
// named keys in braces, waits and screenshots.
//
// The script is bytes. A valid UTF-8 character of code page 437 types its
// code page 437 byte (é types 130); other bytes type themselves. Line breaks
// (CR, LF) are ignored so a script file may be split over lines: Enter is
// {Enter}. Key names are matched without regard to case ({enter} = {Enter}).
// {Scan N} is a key with scan code N and no character code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "device/key_queue.h"
#include "host/keys/script_bytes.h"

// {wait N}: N frames pass with no key.
struct WaitFrames {
  long frames = 0;
  bool operator==(const WaitFrames&) const = default;
};

// {snap FILE}: the screen is written to FILE as a PNG.
struct SnapScreen {
  std::string path;
  bool operator==(const SnapScreen&) const = default;
};

using ScriptItem = std::variant<KeyEvent, WaitFrames, SnapScreen>;

struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a script item by item as they are asked for, holding no more of it
// than the item being read.
class KeyScriptReader {
 public:
  explicit KeyScriptReader(ScriptBytes bytes) : bytes_(std::move(bytes)) {}
  explicit KeyScriptReader(std::string text) : bytes_(std::move(text)) {}

  // The next item; nullopt at the end of the script and after it. Throws
  // KeyScriptError naming the fault and its byte position.
  std::optional<ScriptItem> next();

 private:
  ScriptItem namedItemAhead();

  ScriptBytes bytes_;
};

// The items of a script, one at a time; nullopt once it is used up.
using ScriptItems = std::function<std::optional<ScriptItem>()>;

// The items of a script text, read as they are asked for.
ScriptItems itemsOf(std::string text);

// All items at once; throws KeyScriptError as KeyScriptReader does.
std::vector<ScriptItem> parseKeyScript(std::string_view script);

// The length of the script up to a last {...} that its end cuts short (a key
// journal cut by a crash); bytes are read to the end.
std::size_t wholeItemsLength(ScriptBytes& bytes);
// The script up to a last {...} that the text's end cuts short; the whole
// script when nothing is cut.
std::string_view wholeItemsOf(std::string_view script);

// The script text that types key: the character itself, {{, a named key,
// {Ctrl+X}, {Alt+N} for other codes, {Scan N} for a key with only a scan
// code and no name. Parsed back it gives a key the program takes the same
// way (a key with a character code is told by its code alone).
std::string scriptTextOf(const KeyEvent& key);
