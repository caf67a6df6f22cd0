// Sets of default-palette indices: the colours a conversion may use.
#pragma once
#include <bitset>
#include <optional>
#include <string_view>

using ColourSet = std::bitset<256>;

ColourSet everyColour();

// Indices and ranges of indices from 0 to 255 separated by commas, such as
// "1-250" or "0,16-31", blanks around each allowed; nullopt for any other
// text, a range that runs backwards included.
std::optional<ColourSet> parseColourList(std::string_view text);
