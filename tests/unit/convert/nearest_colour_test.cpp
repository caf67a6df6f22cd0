// NearestColours against the plain search of all 256 entries, on every
// entry's own colour, on random colours and on colours halfway between two
// entries, where ties are decided by the lowest index.
#include "convert/nearest_colour.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convert/colour_set.h"

namespace {

// Every allowed entry in turn; a nearer one, or an equal one of a lower
// index, wins.
int searchAll(PngColour colour, const ColourSet& allowed) {
  int best = 0;
  int bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    if (!allowed.test(static_cast<std::size_t>(i))) continue;
    const PngColour& entry = defaultPngColours()[static_cast<std::size_t>(i)];
    const int dr = entry.r - colour.r, dg = entry.g - colour.g, db = entry.b - colour.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

struct AllowedSet {
  std::string name;
  ColourSet allowed;
};

std::vector<AllowedSet> allowedSets() {
  std::mt19937 random(7);
  ColourSet randomHalf;
  for (std::size_t i = 0; i < 256; ++i) randomHalf.set(i, random() % 2 == 1);
  return {
      {"every colour", everyColour()},
      {"1-250", *parseColourList("1-250")},
      {"the grey run 16-31", *parseColourList("16-31")},
      {"0,16-31,40", *parseColourList("0,16-31,40")},
      {"200 alone", *parseColourList("200")},
      {"a random half", randomHalf},
      {"none", ColourSet()},
  };
}

std::string shown(PngColour colour) {
  return std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b);
}

}  // namespace

TEST(NearestColoursTest, EveryEntryAndRandomColoursAsTheWholeSearch) {
  for (const AllowedSet& set : allowedSets()) {
    NearestColours nearest(set.allowed);
    for (const PngColour& entry : defaultPngColours()) {
      ASSERT_EQ(nearest(entry), searchAll(entry, set.allowed)) << set.name << ": entry " << shown(entry);
    }
    std::mt19937 random(2024);
    for (int i = 0; i < 300000; ++i) {
      const std::uint32_t bits = random();
      const PngColour colour{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                             static_cast<std::uint8_t>(bits >> 16)};
      ASSERT_EQ(nearest(colour), searchAll(colour, set.allowed)) << set.name << ": " << shown(colour);
    }
  }
}

// The point halfway between two entries is as far from each: where no other
// entry is nearer, the lower index wins.
TEST(NearestColoursTest, TiesHalfwayBetweenTwoEntriesGoToTheLowerIndex) {
  const auto& entries = defaultPngColours();
  for (const AllowedSet& set : allowedSets()) {
    NearestColours nearest(set.allowed);
    int ties = 0;
    for (std::size_t i = 0; i < 256; ++i) {
      for (std::size_t j = i + 1; j < 256; ++j) {
        const PngColour& a = entries[i];
        const PngColour& b = entries[j];
        if ((a.r + b.r) % 2 != 0 || (a.g + b.g) % 2 != 0 || (a.b + b.b) % 2 != 0 || a == b) continue;
        const PngColour halfway{static_cast<std::uint8_t>((a.r + b.r) / 2), static_cast<std::uint8_t>((a.g + b.g) / 2),
                                static_cast<std::uint8_t>((a.b + b.b) / 2)};
        const int expected = searchAll(halfway, set.allowed);
        ASSERT_EQ(nearest(halfway), expected) << set.name << ": halfway " << shown(halfway) << " between " << i
                                              << " and " << j;
        if (set.allowed.test(i) && set.allowed.test(j) && static_cast<std::size_t>(expected) == i) ++ties;
      }
    }
    // Some of them really are ties between two allowed entries, which the
    // lower index won.
    if (set.allowed.count() >= 2) {
      EXPECT_GT(ties, 0) << set.name;
    }
  }
}
