/*
 * Reads key scripts one item at a time and writes keys back as script text. KeyScriptReader looks
 * ahead in its bytes, decides what the next item is and skips past it; parseKeyScript collects its
 * items in a list, while itemsOf hands them out on demand. scriptTextOf goes the other way and
 * supplies the lines of the key journal, so the names it writes must be ones namedItem reads.
 * wholeItemsLength and wholeItemsOf find where a script breaks off inside an unfinished {...}.
 */
#include "host/keys/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <memory>

#include "device/code_page_437.h"
#include "device/scan_codes.h"
#include "device/whole_number.h"

namespace {

struct NamedKey {
  std::string_view name;
  KeyEvent key;
};
// Order matters to scriptTextOf, which takes the first match: Left stands before Pad4, so their
// shared event is written {Left}.
constexpr std::array<NamedKey, 31> kNamedKeys{{
    {"Enter", {13, scan::Enter}},   {"Esc", {27, scan::Esc}},     {"Backspace", {8, scan::Backspace}},
    {"Tab", {9, scan::Tab}},        {"Left", {0, scan::Left}},    {"Right", {0, scan::Right}},
    {"Up", {0, scan::Up}},          {"Down", {0, scan::Down}},    {"Home", {0, scan::Home}},
    {"End", {0, scan::End}},        {"PgUp", {0, scan::PgUp}},    {"PgDn", {0, scan::PgDn}},
    {"Ins", {0, scan::Ins}},        {"Del", {0, scan::Del}},      {"F1", {0, scan::F1}},
    {"F2", {0, scan::F1 + 1}},      {"F3", {0, scan::F1 + 2}},    {"F4", {0, scan::F1 + 3}},
    {"F5", {0, scan::F1 + 4}},      {"F6", {0, scan::F1 + 5}},    {"F7", {0, scan::F1 + 6}},
    {"F8", {0, scan::F1 + 7}},      {"F9", {0, scan::F1 + 8}},    {"F10", {0, scan::F10}},
    {"F11", {0, scan::F11}},        {"F12", {0, scan::F12}},      {"Ctrl+Break", {0, 0, true}},
    {"Pad4", {0, scan::Left}},      {"Pad6", {0, scan::Right}},   {"Pad8", {0, scan::Up}},
    {"Pad2", {0, scan::Down}},
}};

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool startsWithName(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameName(text.substr(0, prefix.size()), prefix);
}

[[noreturn]] void fail(std::string_view what, std::size_t position) {
  throw KeyScriptError("key script: " + std::string(what) + " at byte " +
                       std::to_string(position + 1));
}

// Accepts 0 up to the largest long; callers that store a byte check for 255 themselves.
std::optional<long> countOf(std::string_view text) {
  return wholeNumber(text, 0, std::numeric_limits<long>::max());
}

// The text after a word and one or more blanks, e.g. "wait 5" -> "5".
std::optional<std::string_view> argumentOf(std::string_view inside, std::string_view word) {
  if (!startsWithName(inside, word) || inside.size() == word.size() || inside[word.size()] != ' ') {
    return std::nullopt;
  }
  std::string_view rest = inside.substr(word.size());
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  return rest;
}

// Tries the fixed names first, then the forms with a part that varies. What it returns holds no
// view of inside, so the caller may move on in its bytes afterwards.
ScriptItem namedItem(std::string_view inside, std::size_t position) {
  for (const auto& named : kNamedKeys) {
    if (sameName(inside, named.name)) return named.key;
  }
  if (inside.size() == 6 && startsWithName(inside, "Ctrl+") && std::isalpha(static_cast<unsigned char>(inside[5]))) {
    auto letter = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(inside[5])));
    return KeyEvent{static_cast<std::uint8_t>(letter - 'A' + 1), scan::ofCharacter(letter)};
  }
  if (startsWithName(inside, "Alt+")) {
    auto code = countOf(inside.substr(4));
    if (!code || *code > 255) fail("{Alt+N} needs a code 0..255, not {" + std::string(inside) + "}", position);
    return KeyEvent{static_cast<std::uint8_t>(*code), 0};
  }
  // Reads back what scriptTextOf writes for a key with neither a character nor a name, so such a
  // key survives a replay.
  if (auto number = argumentOf(inside, "Scan")) {
    auto code = countOf(*number);
    if (!code || *code > 255) fail("{Scan N} needs a scan code 0..255, not {" + std::string(inside) + "}", position);
    return KeyEvent{0, static_cast<std::uint8_t>(*code)};
  }
  if (auto count = argumentOf(inside, "wait")) {
    auto frames = countOf(*count);
    if (!frames) fail("{wait N} needs a whole number of frames, not {" + std::string(inside) + "}", position);
    return WaitFrames{*frames};
  }
  if (auto file = argumentOf(inside, "snap")) {
    if (file->empty()) fail("{snap FILE} needs a file name", position);
    return SnapScreen{std::string(*file)};
  }
  // Reached by the bare words, because argumentOf wants a blank after them.
  if (sameName(inside, "wait") || sameName(inside, "snap") || sameName(inside, "Scan")) {
    fail("{" + std::string(inside) + "} needs an argument", position);
  }
  fail("unknown key name {" + std::string(inside) + "}", position);
}

// scan::ofCharacter of every code, looked up once per typed key rather than
// searched for.
constexpr std::array<std::uint8_t, 256> kScanOfCharacter = [] {
  std::array<std::uint8_t, 256> scans{};
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) scans[code] = scan::ofCharacter(static_cast<std::uint8_t>(code));
  return scans;
}();

KeyEvent typed(std::uint8_t code) { return KeyEvent{code, kScanOfCharacter[code]}; }

// The longest UTF-8 sequence: enough bytes ahead to decode any character.
constexpr std::size_t kLongestCharacter = 4;

}  // namespace

std::optional<ScriptItem> KeyScriptReader::next() {
  for (;;) {
    // Looking ahead consumes nothing. Each branch skips exactly what it used, so a failure still
    // reports the position where the item starts.
    const std::string_view ahead = bytes_.ahead(kLongestCharacter);
    if (ahead.empty()) return std::nullopt;
    const char c = ahead[0];
    if (c == '\r' || c == '\n') {
      bytes_.skip(1);
      continue;
    }
    if (c == '{' && ahead.size() > 1 && ahead[1] == '{') {
      bytes_.skip(2);
      return typed('{');
    }
    if (c == '{') return namedItemAhead();
    char32_t character = 0;
    const std::size_t length = decodeUtf8(ahead, character);
    // A byte that does not decode stands for itself as a code page 437 byte.
    if (length == 0) {
      bytes_.skip(1);
      return typed(static_cast<std::uint8_t>(c));
    }
    auto code = cp437ByteOf(character);
    if (!code) fail("character " + std::string(ahead.substr(0, length)) + " has no code page 437 byte", bytes_.position());
    bytes_.skip(length);
    return typed(*code);
  }
}

// The {...} item ahead, read on to its closing brace.
ScriptItem KeyScriptReader::namedItemAhead() {
  const std::size_t at = bytes_.position();
  // The search starts behind the opening brace and stops at either kind, so a second '{' before
  // the '}' is an error.
  const std::size_t close = bytes_.find("{}", 1);
  const std::string_view ahead = bytes_.ahead(0);
  if (close == std::string_view::npos || ahead[close] != '}') {
    fail("'{' without its '}' (a literal '{' is written {{)", at);
  }
  const std::string_view inside = ahead.substr(1, close - 1);
  if (inside.empty()) fail("empty key name {}", at);
  // inside is a view of the reader's bytes, so the item is made before they are skipped. For
  // "{Up}" close is 3 and four bytes go.
  ScriptItem item = namedItem(inside, at);
  bytes_.skip(close + 1);
  return item;
}

ScriptItems itemsOf(std::string text) {
  // Copies of the returned function share one reader and so one place in the script. The pointer
  // also lets the lambda, whose captures are const, call next().
  return [reader = std::make_shared<KeyScriptReader>(std::move(text))] { return reader->next(); };
}

std::vector<ScriptItem> parseKeyScript(std::string_view script) {
  std::vector<ScriptItem> items;
  KeyScriptReader reader{std::string(script)};
  while (auto item = reader.next()) items.push_back(std::move(*item));
  return items;
}

// Moves bytes forward as it searches. For "ab{Up}c{wa" the result is 7, the place of the brace
// that is never closed.
std::size_t wholeItemsLength(ScriptBytes& bytes) {
  while (bytes.skipTo("{")) {
    const std::size_t open = bytes.position();
    const std::string_view ahead = bytes.ahead(2);
    // A lone '{' at the very end may be half of "{{" or the start of a name; it falls through and
    // is left out of the length.
    if (ahead.size() > 1 && ahead[1] == '{') {
      bytes.skip(2);
      continue;
    }
    bytes.skip(1);
    if (!bytes.skipTo("{}")) return open;
    // Steps over whichever brace was found. A malformed "{Left{Up}" therefore counts as whole, and
    // reading it later reports the error.
    bytes.skip(1);
  }
  return bytes.position();
}

std::string_view wholeItemsOf(std::string_view script) {
  // The search runs on a copy, but the result is a view of the caller's script and lives no longer
  // than that.
  ScriptBytes bytes{std::string(script)};
  return script.substr(0, wholeItemsLength(bytes));
}

std::string scriptTextOf(const KeyEvent& key) {
  // Must come first: code and scan say nothing about this key.
  if (key.ctrlBreak) return "{Ctrl+Break}";
  const std::uint8_t code = key.code;
  if (code == '{') return "{{";
  if (code >= 32 && code < 127) return std::string(1, static_cast<char>(code));
  for (const auto& named : kNamedKeys) {
    // A key with a character is matched by code alone, so 8 becomes {Backspace} even when it was
    // typed as Ctrl+H. Without one, the scan code decides.
    const bool same = code != 0 ? named.key.code == code : named.key.code == 0 && named.key.scan == key.scan;
    // An event with code 0 and scan 0 would match the Ctrl+Break entry; shutting that out lets it
    // go on to {Scan 0}.
    if (same && !named.key.ctrlBreak) return "{" + std::string(named.name) + "}";
  }
  // Comes after the table, so 9 and 13 are already {Tab} and {Enter}. Code 3 gives 'A' + 2,
  // {Ctrl+C}.
  if (code >= 1 && code <= 26) return std::string("{Ctrl+") + static_cast<char>('A' + code - 1) + "}";
  // Takes the remaining codes, such as 127 and those above it. The scan code is not written, and
  // reading the text back gives 0 for it.
  if (code != 0) return "{Alt+" + std::to_string(code) + "}";
  return "{Scan " + std::to_string(key.scan) + "}";
}
