#include "host/window/help_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "host/window/key_card_text.h"

namespace {

struct Press {
  SDL_Scancode scancode;
  bool repeat = false;
};
Press key(SDL_Scancode scancode) { return {scancode}; }
Press repeated(SDL_Scancode scancode) { return {scancode, true}; }

struct Case {
  const char* name;
  std::vector<Press> presses;
  std::vector<bool> taken;  // by the help, press by press
  HelpView shown;           // afterwards
};

class HelpKeysTest : public testing::TestWithParam<Case> {};

TEST_P(HelpKeysTest, TakesTheKeysOfTheHelp) {
  HelpCard help;
  std::vector<bool> taken;
  for (const Press& press : GetParam().presses) taken.push_back(helpTakesKey(help, press.scancode, press.repeat));
  EXPECT_EQ(taken, GetParam().taken);
  EXPECT_EQ(help.view, GetParam().shown);
}

constexpr SDL_Scancode kF1 = SDL_SCANCODE_F1, kF2 = SDL_SCANCODE_F2, kQ = SDL_SCANCODE_Q, kSix = SDL_SCANCODE_6;

INSTANTIATE_TEST_SUITE_P(
    Sequences, HelpKeysTest,
    testing::Values(Case{"OtherKeysPass", {key(kQ), repeated(kSix)}, {false, false}, HelpView::Hidden},
                    Case{"F1Shows", {key(kF1)}, {true}, HelpView::Keys},
                    Case{"F1AgainHides", {key(kF1), key(kF1)}, {true, true}, HelpView::Hidden},
                    Case{"AnyKeyHides", {key(kF1), key(kQ), key(kSix)}, {true, true, false}, HelpView::Hidden},
                    Case{"F2SwitchesToThePalette", {key(kF1), key(kF2)}, {true, true}, HelpView::Palette},
                    Case{"F1HeldRepeats", {key(kF1), repeated(kF1), repeated(kF1)}, {true, true, true}, HelpView::Keys},
                    // The key that hid the card is held: its repeats are the
                    // help's too, until another key is pressed.
                    Case{"RepeatsOfTheHidingKey",
                         {key(kF2), key(kSix), repeated(kSix), repeated(kSix), key(kQ), repeated(kQ)},
                         {true, true, true, true, false, false},
                         HelpView::Hidden}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(KeyCardLines, HeadingsKeysAndNotes) {
  const std::vector<KeyCardLine> lines =
      keyCardLines("# a note\n## Move\r\n4 6\tmove\n\nq\tquit \x81\nF12\tscreenshot\twindow\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].heading, "Move");
  EXPECT_EQ(lines[1].keys, "4 6");
  EXPECT_EQ(lines[1].does, "move");
  EXPECT_EQ(lines[2].does, "quit ");  // a byte that starts no character is dropped
  // The window shows its own keys, without their mark.
  EXPECT_EQ(lines[3].keys, "F12");
  EXPECT_EQ(lines[3].does, "screenshot");
}

// Every line of the built-in card is a heading or keys with what they do,
// and it starts with a heading.
TEST(KeyCardLines, TheCardFileIsWellFormed) {
  const std::vector<KeyCardLine> lines = keyCardLines(kKeyCardText);
  ASSERT_FALSE(lines.empty());
  EXPECT_FALSE(lines.front().heading.empty());
  for (const KeyCardLine& line : lines) {
    if (line.heading.empty()) {
      EXPECT_FALSE(line.keys.empty());
      EXPECT_FALSE(line.does.empty()) << line.keys << " has no tab and text";
    }
  }
}

// The palette's swatches take their colours from the palette given.
TEST(HelpPanel, ThePaletteShowsTheFramesColours) {
  HelpCard help;
  helpTakesKey(help, kF2, false);
  std::array<Rgb6, 256> palette{};
  palette[0] = Rgb6{63, 0, 0};
  const OverlayPanel* panel = helpPanel(help, 960, 720, palette);
  ASSERT_NE(panel, nullptr);
  auto count = [&](std::uint32_t argb) { return std::count(panel->pixels.begin(), panel->pixels.end(), argb); };
  EXPECT_GT(count(0xFFFF0000u), 1000);
  palette[0] = Rgb6{0, 63, 0};
  panel = helpPanel(help, 960, 720, palette);
  EXPECT_EQ(count(0xFFFF0000u), 0);
  EXPECT_GT(count(0xFF00FF00u), 1000);
  EXPECT_LE(panel->width, 960);
  EXPECT_LE(panel->height, 720);
}

// A swatch stands out from the panel whatever its colour, the panel's own
// blue (standard colour 1) too: where a swatch of that blue ends, what is
// next to it is never that blue. The swatches' pixels are those that change
// between an all-black palette and an all-blue one.
TEST(HelpPanel, ASwatchOfThePanelsBlueStandsOut) {
  HelpCard help;
  helpTakesKey(help, kF2, false);
  std::array<Rgb6, 256> palette{};
  const OverlayPanel black = *helpPanel(help, 960, 720, palette);
  palette.fill(standardColours()[1]);
  const OverlayPanel& blue = *helpPanel(help, 960, 720, palette);
  ASSERT_EQ(black.pixels.size(), blue.pixels.size());
  const Rgb8 rgb = eightBitColour(standardColours()[1]);
  const std::uint32_t panelBlue = 0xFF000000u | std::uint32_t(rgb.r) << 16 | std::uint32_t(rgb.g) << 8 | rgb.b;
  auto swatch = [&](int x, int y) {
    const std::size_t at = std::size_t(y) * blue.width + x;
    return black.pixels[at] != blue.pixels[at];
  };
  int swatchPixels = 0;
  int bordering = 0;
  for (int y = 1; y + 1 < blue.height; ++y) {
    for (int x = 1; x + 1 < blue.width; ++x) {
      if (!swatch(x, y)) continue;
      ++swatchPixels;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (!swatch(nx, ny) && blue.pixels[std::size_t(ny) * blue.width + nx] == panelBlue) ++bordering;
      }
    }
  }
  EXPECT_GT(swatchPixels, 256 * 100);
  EXPECT_EQ(bordering, 0) << "swatch pixels of the panel's blue next to the panel's blue";
}

}  // namespace
