/*
 * Turns the text of a key script into a list of key presses, waits and screen snaps.
 * parseKeyScript walks the bytes once from left to right, hands the inside of {...} to namedItem,
 * and turns other text into code page 437 bytes, whose scan codes are looked up in the keyboard
 * rows. A mistake in the script is thrown as KeyScriptError with its place, so a caller gets the
 * whole list or none of it. The lookups read constant tables and keep no state between calls.
 */
#include "host/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace {

// Unicode characters of code page 437 bytes 128..255.
constexpr std::array<char32_t, 128> kUpperHalf{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The rows of a US keyboard with the scan code of their first key; each
// character is listed unshifted and shifted.
struct KeyRow {
  // The keys of a row have consecutive scan codes, so a key's code is this plus its index: 'e' is
  // at index 2 of the row from 0x10 and gets 0x12.
  std::uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};
// plain and shifted must stay the same length and in the same key order, since the index into
// either one gives the scan code.
constexpr std::array<KeyRow, 5> kKeyRows{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

struct NamedKey {
  std::string_view name;
  KeyEvent key;
};
// Keys without a character have code 0 and are told apart by their scan code. The Pad names give
// the same events as the arrow keys.
constexpr std::array<NamedKey, 31> kNamedKeys{{
    {"Enter", {13, 0x1C}},   {"Esc", {27, 0x01}},    {"Backspace", {8, 0x0E}},
    {"Tab", {9, 0x0F}},      {"Left", {0, 0x4B}},    {"Right", {0, 0x4D}},
    {"Up", {0, 0x48}},       {"Down", {0, 0x50}},    {"Home", {0, 0x47}},
    {"End", {0, 0x4F}},      {"PgUp", {0, 0x49}},    {"PgDn", {0, 0x51}},
    {"Ins", {0, 0x52}},      {"Del", {0, 0x53}},     {"F1", {0, 0x3B}},
    {"F2", {0, 0x3C}},       {"F3", {0, 0x3D}},      {"F4", {0, 0x3E}},
    {"F5", {0, 0x3F}},       {"F6", {0, 0x40}},      {"F7", {0, 0x41}},
    {"F8", {0, 0x42}},       {"F9", {0, 0x43}},      {"F10", {0, 0x44}},
    {"F11", {0, 0x85}},      {"F12", {0, 0x86}},     {"Ctrl+Break", {0, 0, true}},
    {"Pad4", {0, 0x4B}},     {"Pad6", {0, 0x4D}},    {"Pad8", {0, 0x48}},
    {"Pad2", {0, 0x50}},
}};

// Ignores case; names of different lengths are unequal because std::equal is given both ends. The
// casts matter: tolower is undefined for a negative char.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool startsWithName(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameName(text.substr(0, prefix.size()), prefix);
}

// position counts from 0, the message from 1.
[[noreturn]] void fail(std::string_view what, std::size_t position) {
  throw KeyScriptError("key script: " + std::string(what) + " at byte " +
                       std::to_string(position + 1));
}

std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "5x" stops short of the end, "-5" parses but is negative,
  // and a value too large for long comes back as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

// The text after a word and one or more blanks, e.g. "wait 5" -> "5".
std::optional<std::string_view> argumentOf(std::string_view inside, std::string_view word) {
  // A bare "wait" is no match here, which lets namedItem report the missing argument instead of an
  // unknown name.
  if (!startsWithName(inside, word) || inside.size() == word.size() || inside[word.size()] != ' ') {
    return std::nullopt;
  }
  std::string_view rest = inside.substr(word.size());
  // With nothing but blanks after the word, find_first_not_of gives npos; the min turns that into
  // an empty argument.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  return rest;
}

// The table comes first, so "Ctrl+Break" is settled before the Ctrl+ rule. position is that of the
// opening brace and serves the error messages alone.
ScriptItem namedItem(std::string_view inside, std::size_t position) {
  for (const auto& named : kNamedKeys) {
    if (sameName(inside, named.name)) return named.key;
  }
  if (inside.size() == 6 && startsWithName(inside, "Ctrl+") && std::isalpha(static_cast<unsigned char>(inside[5]))) {
    auto letter = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(inside[5])));
    // "Ctrl+c" gives code 3 with the scan code of C, 0x2E. Ctrl+M has Enter's code 13 but keeps
    // the scan code of M, 0x32.
    return KeyEvent{static_cast<std::uint8_t>(letter - 'A' + 1), scanCodeOf(letter)};
  }
  if (startsWithName(inside, "Alt+")) {
    auto code = wholeNumber(inside.substr(4));
    // The limit must be checked before the cast to a byte, which would turn 256 into 0.
    if (!code || *code > 255) fail("{Alt+N} needs a code 0..255, not {" + std::string(inside) + "}", position);
    return KeyEvent{static_cast<std::uint8_t>(*code), 0};
  }
  if (auto count = argumentOf(inside, "wait")) {
    auto frames = wholeNumber(*count);
    if (!frames) fail("{wait N} needs a whole number of frames, not {" + std::string(inside) + "}", position);
    return WaitFrames{*frames};
  }
  if (auto file = argumentOf(inside, "snap")) {
    if (file->empty()) fail("{snap FILE} needs a file name", position);
    return SnapScreen{std::string(*file)};
  }
  if (sameName(inside, "wait") || sameName(inside, "snap")) {
    fail("{" + std::string(inside) + "} needs an argument", position);
  }
  fail("unknown key name {" + std::string(inside) + "}", position);
}

// Length of the UTF-8 sequence at text[0] and its character, or 0 when the
// bytes there are not one.
std::size_t decodeUtf8(std::string_view text, char32_t& character) {
  // text must not be empty: the lead byte is read before its size is checked.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || text.size() < length) return 0;
  // Keeps the payload bits of the lead byte: five for two bytes, four for three, three for four.
  // For C3 A9 that is 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
  char32_t value = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses characters written longer than needed, such as E0 80 80 for 0, and surrogates.
  // character is left untouched then.
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return length;
}

KeyEvent typed(std::uint8_t code) { return KeyEvent{code, scanCodeOf(code)}; }

}  // namespace

std::optional<std::uint8_t> cp437ByteOf(char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  auto found = std::find(kUpperHalf.begin(), kUpperHalf.end(), character);
  if (found == kUpperHalf.end()) return std::nullopt;
  // U+00E9 stands at index 2 of the table, so its byte is 0x82.
  return static_cast<std::uint8_t>(0x80 + (found - kUpperHalf.begin()));
}

// Gives 0 for a character that no listed key types, such as the bytes from 128 up. Both shift
// states of a key give the same code: 'a' and 'A' are 0x1E.
std::uint8_t scanCodeOf(std::uint8_t character) {
  switch (character) {
    case 8: return 0x0E;
    case 9: return 0x0F;
    case 13: return 0x1C;
    case 27: return 0x01;
  }
  for (const auto& row : kKeyRows) {
    for (auto keys : {row.plain, row.shifted}) {
      auto at = keys.find(static_cast<char>(character));
      if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + at);
    }
  }
  return 0;
}

std::vector<ScriptItem> parseKeyScript(std::string_view script) {
  std::vector<ScriptItem> items;
  std::size_t at = 0;
  while (at < script.size()) {
    char c = script[at];
    // Line ends only lay out the script; pressing Enter is written {Enter}.
    if (c == '\r' || c == '\n') {
      ++at;
    } else if (c == '{' && at + 1 < script.size() && script[at + 1] == '{') {
      items.emplace_back(typed('{'));
      at += 2;
    } else if (c == '{') {
      // Looking for either brace catches a forgotten '}': in "{Left{Up}" the search stops at the
      // second '{' and fails, rather than taking "Left{Up" as a name.
      std::size_t close = script.find_first_of("{}", at + 1);
      if (close == std::string_view::npos || script[close] != '}') {
        fail("'{' without its '}' (a literal '{' is written {{)", at);
      }
      std::string_view inside = script.substr(at + 1, close - at - 1);
      if (inside.empty()) fail("empty key name {}", at);
      items.push_back(namedItem(inside, at));
      at = close + 1;
    } else {
      char32_t character = 0;
      std::size_t length = static_cast<unsigned char>(c) >= 0x80 ? decodeUtf8(script.substr(at), character) : 0;
      // An ASCII character, or a high byte that starts no UTF-8 sequence, is taken as the code
      // page byte itself. Raw bytes that happen to form a valid sequence are read as UTF-8.
      if (length == 0) {
        items.emplace_back(typed(static_cast<std::uint8_t>(c)));
        ++at;
        continue;
      }
      auto code = cp437ByteOf(character);
      if (!code) fail("character " + std::string(script.substr(at, length)) + " has no code page 437 byte", at);
      items.emplace_back(typed(*code));
      at += length;
    }
  }
  return items;
}
