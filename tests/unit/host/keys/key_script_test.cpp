/*
 * Checks the key script language against tables of scripts, each with the items, the error text or
 * the uncut part expected of it. The tables drive parameterised tests of parseKeyScript and
 * wholeItemsOf, and streamedScripts pools them again for the streamed tests. There the whole-text
 * functions serve as the reference: KeyScriptReader and wholeItemsLength, fed through ScriptBytes
 * in pieces of several sizes, must agree with them. A row added to a table is therefore checked
 * both ways.
 */
#include "host/keys/key_script.h"

#include "device/code_page_437.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Leaves the Ctrl+Break flag unset, so the row for that key spells out its KeyEvent in full.
KeyEvent key(std::uint8_t code, std::uint8_t scan) { return KeyEvent{code, scan}; }

struct ScriptCase {
  std::string script;
  std::vector<ScriptItem> items;
};

// Keys without a character have code 0 and are told apart by their scan, while {Alt+n} and bytes
// above 127 give a code with scan 0. Line breaks give no item, so "a\nb\r\n" is two keys and only
// {Enter} types Enter. In the UTF-8 row C3 A9 is U+00E9, which code page 437 holds as byte 130.
const std::vector<ScriptCase> kScripts{
    ScriptCase{"", {}},
    ScriptCase{"q", {key('q', 0x10)}},
    ScriptCase{"A1 ", {key('A', 0x1E), key('1', 0x02), key(' ', 0x39)}},
    ScriptCase{"}~", {key('}', 0x1B), key('~', 0x29)}},
    ScriptCase{"{Enter}{Esc}{Backspace}{Tab}",
               {key(13, 0x1C), key(27, 0x01), key(8, 0x0E), key(9, 0x0F)}},
    ScriptCase{"{Left}{Right}{Up}{Down}",
               {key(0, 0x4B), key(0, 0x4D), key(0, 0x48), key(0, 0x50)}},
    ScriptCase{"{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
               {key(0, 0x47), key(0, 0x4F), key(0, 0x49), key(0, 0x51), key(0, 0x52),
                key(0, 0x53)}},
    ScriptCase{"{F1}{F10}{F11}{F12}", {key(0, 0x3B), key(0, 0x44), key(0, 0x85), key(0, 0x86)}},
    ScriptCase{"{Ctrl+A}{Ctrl+C}{Ctrl+Z}", {key(1, 0x1E), key(3, 0x2E), key(26, 0x2C)}},
    ScriptCase{"{Ctrl+Break}", {KeyEvent{0, 0, true}}},
    ScriptCase{"{Pad4}{Pad6}{Pad8}{Pad2}",
               {key(0, 0x4B), key(0, 0x4D), key(0, 0x48), key(0, 0x50)}},
    ScriptCase{"{Alt+130}{Alt+0}{Alt+255}", {key(130, 0), key(0, 0), key(255, 0)}},
    ScriptCase{"{{x", {key('{', 0x1A), key('x', 0x2D)}},
    ScriptCase{"{enter}{ctrl+b}{pgdn}", {key(13, 0x1C), key(2, 0x30), key(0, 0x51)}},
    ScriptCase{"{wait 0}{wait 70}", {WaitFrames{0}, WaitFrames{70}}},
    ScriptCase{"{snap out/a b.png}q", {SnapScreen{"out/a b.png"}, key('q', 0x10)}},
    ScriptCase{"a\nb\r\n", {key('a', 0x1E), key('b', 0x30)}},
    // UTF-8 characters of code page 437 type their byte; other bytes type themselves.
    ScriptCase{"\xc3\xa9\xe2\x96\x91\xc2\xa0", {key(130, 0), key(176, 0), key(255, 0)}},
    ScriptCase{"\xe9\x82", {key(0xE9, 0), key(0x82, 0)}},
    // Bytes F5h..FFh start no UTF-8 character.
    ScriptCase{"\xf8\x80\x80", {key(0xF8, 0), key(0x80, 0), key(0x80, 0)}},
    ScriptCase{"\x03", {key(3, 0)}}};

class KeyScriptTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScriptTest, GivesItsItems) {
  EXPECT_EQ(parseKeyScript(GetParam().script), GetParam().items) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeyScriptTest, testing::ValuesIn(kScripts));

struct BadScript {
  std::string script;
  std::string message;  // a part of the error message
};

// Byte positions in the messages count from 1 and point at the start of the faulty item: in
// "ab{Enter" the brace is byte 3. A second '{' before the '}' also counts as a missing '}', as
// "{Ent{er}" shows.
const std::vector<BadScript> kBadScripts{
    BadScript{"{Nope}", "unknown key name {Nope} at byte 1"},
    BadScript{"ab{Enter", "'{' without its '}' (a literal '{' is written {{) at byte 3"},
    BadScript{"{Ent{er}", "without its '}'"},
    BadScript{"{}", "empty key name"},
    BadScript{"{F13}", "unknown key name {F13}"},
    BadScript{"{Ctrl+1}", "unknown key name {Ctrl+1}"},
    BadScript{"{Ctrl+AB}", "unknown key name"},
    BadScript{"{Alt+256}", "code 0..255"},
    BadScript{"{Alt+}", "code 0..255"},
    BadScript{"{Alt+-1}", "code 0..255"},
    BadScript{"{wait}", "{wait} needs an argument"},
    BadScript{"{wait x}", "whole number of frames"},
    BadScript{"{wait -3}", "whole number of frames"},
    BadScript{"{wait 99999999999999999999}", "whole number of frames"},
    BadScript{"{waitx 2}", "unknown key name"},
    BadScript{"{snap }", "needs a file name"},
    BadScript{"\xe2\x82\xac", "has no code page 437 byte at byte 1"}};

class BadKeyScriptTest : public testing::TestWithParam<BadScript> {};

TEST_P(BadKeyScriptTest, IsRefusedWithItsReason) {
  try {
    parseKeyScript(GetParam().script);
    // Without this a script that parses would pass the test, since the check of the message runs
    // only when the parser throws.
    ADD_FAILURE() << "accepted " << GetParam().script;
  } catch (const KeyScriptError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, BadKeyScriptTest, testing::ValuesIn(kBadScripts));

TEST(Cp437Test, MapsBothHalvesAndRefusesTheRest) {
  EXPECT_EQ(cp437ByteOf(U'A'), 'A');
  EXPECT_EQ(cp437ByteOf(U'\u00C7'), 128);
  EXPECT_EQ(cp437ByteOf(U'\u00FC'), 129);
  EXPECT_EQ(cp437ByteOf(U'\u2591'), 176);
  EXPECT_EQ(cp437ByteOf(U'\u2580'), 223);
  EXPECT_EQ(cp437ByteOf(U'\u03B1'), 224);
  EXPECT_EQ(cp437ByteOf(U'\u25A0'), 254);
  // The euro sign is a valid character with no byte in the code page, so the answer is empty
  // rather than a substitute.
  EXPECT_EQ(cp437ByteOf(U'\u20AC'), std::nullopt);
}

}  // namespace

namespace {

struct CutScript {
  std::string script;
  std::string whole;
};

class CutScriptTest : public testing::TestWithParam<CutScript> {};

TEST_P(CutScriptTest, RunsUpToTheLastWholeItem) {
  EXPECT_EQ(wholeItemsOf(GetParam().script), GetParam().whole) << GetParam().script;
}

// Braces pair from the left: in "a{{{Ent" the first two are a literal '{' and the third opens the
// unfinished key, so "a{{" remains. Line breaks before the cut stay in the text.
const std::vector<CutScript> kCutScripts{
    CutScript{"", ""}, CutScript{"ab{Enter}", "ab{Enter}"}, CutScript{"ab\n{wait 1", "ab\n"}, CutScript{"a{", "a"},
    CutScript{"a{{", "a{{"}, CutScript{"a{{{Ent", "a{{"}, CutScript{"{wait 3}x\n{Alt+13", "{wait 3}x\n"},
    // Not cut: a fault the parser reports.
    CutScript{"{Ent{er}", "{Ent{er}"}};

INSTANTIATE_TEST_SUITE_P(Scripts, CutScriptTest, testing::ValuesIn(kCutScripts));

// Read a piece at a time from a stream, a script gives what the whole text
// gives: the same items, or the same fault at the same byte.
struct Reading {
  std::vector<ScriptItem> items;
  std::string fault;
  bool operator==(const Reading&) const = default;
};

Reading wholeReading(const std::string& script) {
  try {
    return {parseKeyScript(script), ""};
  } catch (const KeyScriptError& error) {
    return {{}, error.what()};
  }
}

Reading streamedReading(const std::string& script, std::size_t pieceBytes) {
  std::istringstream in(script);
  KeyScriptReader reader(ScriptBytes(in, ScriptBytes::kWholeStream, pieceBytes));
  Reading reading;
  try {
    while (std::optional<ScriptItem> item = reader.next()) reading.items.push_back(*item);
  } catch (const KeyScriptError& error) {
    // Items read before the fault are dropped, because parseKeyScript returns none when it throws
    // and the two readings must compare equal.
    return {{}, error.what()};
  }
  return reading;
}

// Pieces of one and two bytes split every three-byte UTF-8 character, as well as names and "{{"
// pairs.
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 5, ScriptBytes::kPieceBytes};

// The scripts of the tables above and some that cross pieces in awkward places.
std::vector<std::string> streamedScripts() {
  std::vector<std::string> scripts;
  for (const ScriptCase& c : kScripts) scripts.push_back(c.script);
  for (const BadScript& c : kBadScripts) scripts.push_back(c.script);
  for (const CutScript& c : kCutScripts) scripts.push_back(c.script);
  std::string mixed;
  // Each round is 26 to 28 bytes long, depending on the digits of i, so its items fall at shifting
  // places within the pieces. The count must stay at 256 or below, or {Alt+256} would turn the
  // script into a faulty one.
  for (int i = 0; i < 200; ++i) mixed += "6482{wait 2}\r\n{{\xe2\x96\x91{Alt+" + std::to_string(i) + "}";
  // The literal before "c" is split in two because \x91c would be read as one longer hex escape.
  scripts.insert(scripts.end(), {
      "{snap " + std::string(300, 'x') + ".png}q",
      "{wait " + std::string(100, '0') + "7}",
      "ab{{{{c{{",
      "x{Ent",
      "\xc3",
      "a\xc3",
      "a\xe2\x96",
      "ab\xe2\x96\x91" "c",
      "\xf0\x9f\x98\x80",
      "{Enter}\r\n{Alt+7}\n",
      "{{}",
      mixed,
      mixed + "{Nope}",
      std::string(300, 'a') + "{wait 1}\xe2\x82\xac",
  });
  return scripts;
}

TEST(StreamedScriptTest, GivesTheItemsAndFaultsOfTheWholeText) {
  for (const std::string& script : streamedScripts()) {
    const Reading whole = wholeReading(script);
    for (std::size_t piece : kPieceSizes) {
      EXPECT_EQ(streamedReading(script, piece), whole) << "piece " << piece << ": " << script;
    }
  }
}

TEST(StreamedScriptTest, FindsTheWholeItemsOfTheWholeText) {
  for (const std::string& script : streamedScripts()) {
    for (std::size_t piece : kPieceSizes) {
      std::istringstream in(script);
      ScriptBytes bytes(in, ScriptBytes::kWholeStream, piece);
      EXPECT_EQ(wholeItemsLength(bytes), wholeItemsOf(script).size()) << "piece " << piece << ": " << script;
      // The search reads to the end even when the last item is cut: "ab\n{wait 1" gives length 3
      // but leaves the position at 10.
      EXPECT_EQ(bytes.position(), script.size()) << "piece " << piece << ": " << script;
    }
  }
}

TEST(StreamedScriptTest, ReadsItsLengthFromWhereTheStreamStandsAndEndsForGood) {
  std::istringstream in("xyab{Nope}");
  in.seekg(2);
  // The length of 2 covers just "ab" after the skipped "xy". Reading on into {Nope} would throw
  // instead of ending.
  KeyScriptReader reader(ScriptBytes(in, 2, 1));
  EXPECT_EQ(reader.next(), ScriptItem(KeyEvent{'a', 0x1E}));
  EXPECT_EQ(reader.next(), ScriptItem(KeyEvent{'b', 0x30}));
  EXPECT_EQ(reader.next(), std::nullopt);
  // Asking again after the end must give the end again, not resume reading the stream.
  EXPECT_EQ(reader.next(), std::nullopt);
}

TEST(StreamedScriptTest, ReadsNoFurtherAheadThanAPiece) {
  std::istringstream in(std::string(1'000'000, 'x'));
  KeyScriptReader reader(ScriptBytes(in, ScriptBytes::kWholeStream, 4096));
  for (int i = 0; i < 10'000; ++i) ASSERT_EQ(reader.next(), ScriptItem(KeyEvent{'x', 0x2D}));
  // Each key is one byte, so 10,000 keys need three pieces, or 12,288 bytes, which is under the
  // limit of 14,096. A reader that took in the whole stream would stand at 1,000,000.
  EXPECT_LT(static_cast<std::size_t>(in.tellg()), 10'000u + 4096u);
}

}  // namespace
