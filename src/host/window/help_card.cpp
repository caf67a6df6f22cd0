#include "host/window/help_card.h"

#include <algorithm>
#include <string>

#include "device/code_page_437.h"
#include "host/window/key_card_text.h"

namespace {

// The card's colours, the program's own standard ones.
Rgb8 standard(int index) { return eightBitColour(standardColours()[std::size_t(index)]); }
const Rgb8 kBackground = standard(1);  // blue
const Rgb8 kEdge = standard(7);        // light grey
const Rgb8 kHeading = standard(14);    // yellow
const Rgb8 kKeys = standard(11);       // light cyan
const Rgb8 kText = standard(15);       // white
const Rgb8 kBlack = standard(0);

// At scale 1, in pixels: the margin inside the edge, the edge, a line of
// text of the tall font.
constexpr int kMargin = 12;
constexpr int kEdgeWidth = 2;
constexpr int kLine = kGlyphHeight + 2;

std::string cp437Of(std::string_view utf8) {
  std::string text;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t character = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = character < 0x80 ? 1 : decodeUtf8(utf8.substr(i), character);
    i += std::max<std::size_t>(length, 1);
    if (std::optional<std::uint8_t> byte = length ? cp437ByteOf(character) : std::nullopt) text += char(*byte);
  }
  return text;
}

// The largest whole scale at which a panel of width x height at scale 1
// fits the output; 1 when none does.
int scaleToFit(int width, int height, int outWidth, int outHeight) {
  return std::max(1, std::min(outWidth / width, outHeight / height));
}

OverlayPanel framedPanel(int width, int height, int scale) {
  OverlayPanel panel = blankPanel(width * scale, height * scale, kEdge);
  const int edge = kEdgeWidth * scale;
  fillBox(panel, edge, edge, panel.width - 2 * edge, panel.height - 2 * edge, kBackground);
  return panel;
}

// The groups one under the other, a blank half line between them; each
// key's text in a column of its own. In the tall font, or the short one
// when the tall does not fit the output.
OverlayPanel keyCardPanel(int outWidth, int outHeight) {
  static const std::vector<KeyCardLine> lines = keyCardLines(kKeyCardText);
  std::size_t keysWidth = 0;
  std::size_t doesWidth = 0;
  int rows = 0;  // in half lines
  for (const KeyCardLine& line : lines) {
    keysWidth = std::max(keysWidth, line.keys.size());
    doesWidth = std::max(doesWidth, std::max(line.does.size(), line.heading.size()));
    rows += 2 + (line.heading.empty() || &line == &lines.front() ? 0 : 1);
  }
  const int indent = kGlyphWidth;
  const int doesAt = kMargin + indent + int(keysWidth + 2) * kGlyphWidth;
  const int width = doesAt + int(doesWidth) * kGlyphWidth + kMargin;
  const bool tall = 2 * kMargin + rows * kLine / 2 <= outHeight;
  const int glyphHeight = tall ? kGlyphHeight : kShortGlyphHeight;
  const int line = glyphHeight + 2;
  const int height = 2 * kMargin + rows * line / 2;
  const int scale = scaleToFit(width, height, outWidth, outHeight);
  OverlayPanel panel = framedPanel(width, height, scale);
  int y = kMargin;
  for (const KeyCardLine& entry : lines) {
    if (!entry.heading.empty()) {
      if (&entry != &lines.front()) y += line / 2;
      drawText(panel, kMargin * scale, y * scale, entry.heading, scale, kHeading, glyphHeight);
    } else {
      drawText(panel, (kMargin + indent) * scale, y * scale, entry.keys, scale, kKeys, glyphHeight);
      drawText(panel, doesAt * scale, y * scale, entry.does, scale, kText, glyphHeight);
    }
    y += line;
  }
  return panel;
}

// The 256 colours in 16 rows of 16, each swatch with its number in black
// or white, whichever stands out, and framed in the edge's grey: a colour
// as blue as the panel (colour 1 of the standard ones) shows all the same.
OverlayPanel palettePanel(int outWidth, int outHeight, const std::array<Rgb6, 256>& palette) {
  constexpr int kSwatchWidth = 44, kSwatchHeight = 30, kGap = 4, kFrame = 1;
  constexpr int kTitleHeight = kLine + kGap;
  constexpr int width = 2 * kMargin + 16 * (kSwatchWidth + kGap) - kGap;
  constexpr int height = 2 * kMargin + kTitleHeight + 16 * (kSwatchHeight + kGap) - kGap;
  const int scale = scaleToFit(width, height, outWidth, outHeight);
  OverlayPanel panel = framedPanel(width, height, scale);
  drawText(panel, kMargin * scale, kMargin * scale, "Palette", scale, kHeading);
  const std::array<Rgb8, 256> colours = eightBitPalette(palette);
  for (int index = 0; index < 256; ++index) {
    const int x = kMargin + index % 16 * (kSwatchWidth + kGap);
    const int y = kMargin + kTitleHeight + index / 16 * (kSwatchHeight + kGap);
    const Rgb8 colour = colours[std::size_t(index)];
    fillBox(panel, (x - kFrame) * scale, (y - kFrame) * scale, (kSwatchWidth + 2 * kFrame) * scale,
            (kSwatchHeight + 2 * kFrame) * scale, kEdge);
    fillBox(panel, x * scale, y * scale, kSwatchWidth * scale, kSwatchHeight * scale, colour);
    const std::string number = std::to_string(index);
    const int textX = x + (kSwatchWidth - int(number.size()) * kGlyphWidth) / 2;
    const int textY = y + (kSwatchHeight - kGlyphHeight) / 2;
    const bool light = colour.r * 299 + colour.g * 587 + colour.b * 114 >= 128 * 1000;
    drawText(panel, textX * scale, textY * scale, number, scale, light ? kBlack : kText);
  }
  return panel;
}

}  // namespace

std::vector<KeyCardLine> keyCardLines(std::string_view file) {
  std::vector<KeyCardLine> lines;
  while (!file.empty()) {
    const std::size_t end = std::min(file.find('\n'), file.size());
    std::string_view line = file.substr(0, end);
    file.remove_prefix(std::min(end + 1, file.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 3) == "## ") {
      lines.push_back(KeyCardLine{cp437Of(line.substr(3)), "", ""});
    } else if (!line.empty() && line.front() != '#') {
      const std::size_t tab = line.find('\t');
      const std::string_view keys = line.substr(0, tab);
      std::string_view does = tab == std::string_view::npos ? "" : line.substr(tab + 1);
      // A tab after what the key does starts the mark of a window's key.
      does = does.substr(0, does.find('\t'));
      lines.push_back(KeyCardLine{"", cp437Of(keys), cp437Of(does)});
    }
  }
  return lines;
}

bool helpTakesKey(HelpCard& help, SDL_Scancode scancode, bool repeat) {
  if (repeat) return help.view != HelpView::Hidden || help.takingRepeats;
  help.takingRepeats = false;
  const HelpView asked = scancode == SDL_SCANCODE_F1   ? HelpView::Keys
                         : scancode == SDL_SCANCODE_F2 ? HelpView::Palette
                                                       : HelpView::Hidden;
  if (help.view == HelpView::Hidden && asked == HelpView::Hidden) return false;
  help.takingRepeats = asked == HelpView::Hidden || asked == help.view;
  help.view = asked == help.view ? HelpView::Hidden : asked;
  return true;
}

const OverlayPanel* helpPanel(HelpCard& help, int outWidth, int outHeight, const std::array<Rgb6, 256>& palette) {
  if (help.view == HelpView::Hidden) return nullptr;
  const bool same = help.panelView == help.view && help.panelOutWidth == outWidth &&
                    help.panelOutHeight == outHeight && (help.view == HelpView::Keys || help.panelPalette == palette);
  if (!same) {
    help.panel = help.view == HelpView::Keys ? keyCardPanel(outWidth, outHeight)
                                             : palettePanel(outWidth, outHeight, palette);
    help.panelView = help.view;
    help.panelOutWidth = outWidth;
    help.panelOutHeight = outHeight;
    help.panelPalette = palette;
  }
  return &help.panel;
}
