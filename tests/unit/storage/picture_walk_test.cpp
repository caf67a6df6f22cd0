#include "storage/picture_walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "device/drive.h"
#include "storage/picture_file.h"
#include "temp_folder.h"

namespace {

struct Position {
  float x, y;
  bool operator==(const Position&) const = default;
};

// The positions the walk reaches, in order, until it passes the last row.
std::vector<Position> walkedInside(const SaveBox& box) {
  std::vector<Position> positions;
  PictureWalk walk(box);
  for (walk.step(); !walk.pastLastRow() && positions.size() < 100; walk.step()) {
    positions.push_back({walk.x(), walk.y()});
  }
  return positions;
}

TEST(PictureWalkTest, ExactPositions) {
  struct Case {
    SaveBox box;
    std::vector<Position> positions;
  };
  for (const Case& c : {
           // A 2 x 2 interior, row by row.
           Case{{0, 3, 0, 3}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
           // Fractional bounds: the columns and rows the float steps reach.
           Case{{148.5f, 151.5f, 108.25f, 111.75f},
                {{149.5f, 109.25f}, {150.5f, 109.25f}, {149.5f, 110.25f}, {150.5f, 110.25f}}},
           // No interior column: one column, from the second row on.
           Case{{150, 150, 110, 114}, {{151, 112}, {151, 113}}},
           // No interior row.
           Case{{0, 5, 0, 1}, {}},
       }) {
    EXPECT_EQ(walkedInside(c.box), c.positions) << c.box.minX << " " << c.box.minY;
  }
}

// The reader puts each value back where the writer took it from, for boxes
// whole, fractional, without a column and partly off the screen.
TEST(PictureWalkTest, ReaderPutsEveryValueWhereTheWriterTookIt) {
  TempFolder folder;
  DataFile file(Drive(folder.path()).opener());
  for (const SaveBox& box : {SaveBox{0, 3, 0, 3}, SaveBox{148.5f, 151.5f, 108.25f, 111.75f},
                             SaveBox{150, 150, 110, 114}, SaveBox{-3, 2.5f, 198, 203.5f}}) {
    std::vector<Position> written;
    writePictureFile(file, "P.PIC", box, [&](float x, float y) {
      written.push_back({x, y});
      return static_cast<float>(written.size());
    });
    std::vector<Position> read;
    readPictureFile(file, "P.PIC", [&](float x, float y, float colour) {
      read.push_back({x, y});
      EXPECT_EQ(colour, static_cast<float>(read.size()));
    });
    EXPECT_EQ(read, written) << box.minX << " " << box.minY;
    EXPECT_EQ(written, walkedInside(box));
  }
}

}  // namespace
