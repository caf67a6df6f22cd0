/*
 * Turns the text of a colour list into a bit set, item by item; an item without a dash is a range
 * whose two ends are equal.
 */
#include "convert/colour_set.h"

#include "device/whole_number.h"


namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::optional<int> indexOf(std::string_view text) {
  std::optional<long long> index = wholeNumber(trimmed(text), 0, 255);
  if (!index) return std::nullopt;
  return static_cast<int>(*index);
}

}  // namespace

ColourSet everyColour() { return ColourSet().set(); }

std::optional<ColourSet> parseColourList(std::string_view text) {
  ColourSet set;
  while (true) {
    std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    std::size_t dash = item.find('-');
    std::optional<int> first = indexOf(item.substr(0, dash));
    std::optional<int> last = dash == std::string_view::npos ? first : indexOf(item.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    for (int i = *first; i <= *last; ++i) set.set(static_cast<std::size_t>(i));
    if (comma == std::string_view::npos) return set;
    // comma + 1 is at most the text's size, so a comma at the very end leaves an empty item for
    // the next turn instead of ending the list.
    text.remove_prefix(comma + 1);
  }
}
