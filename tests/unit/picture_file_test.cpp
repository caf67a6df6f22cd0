#include "storage/picture_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "fake_host.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

int linesIn(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

struct WalkCase {
  SaveBox box;
  int values;  // pixel lines written
};

class PictureWalk : public ::testing::Test {
 protected:
  int writtenValues(const SaveBox& box) {
    DataFile file(Drive(root.path()).opener());
    int count = 0;
    writePictureFile(file, "P.PIC", box, [&](float, float) {
      ++count;
      return 0.0f;
    });
    return count;
  }

  TempFolder root{"pentra2-walk"};
};

TEST_F(PictureWalk, WritesOneValuePerInteriorPixelOrOnePerRowWithoutAColumn) {
  const std::vector<WalkCase> cases = {
      {{149, 151, 109, 111}, 1},
      {{97, 123, 47, 63}, 375},
      {{150, 151, 100, 110}, 8},  // no interior column: rows minY + 2 .. maxY - 1
      {{150, 150, 110, 110}, 0},
      {{148.5f, 151.5f, 109, 111}, 2},
  };
  for (const WalkCase& c : cases) {
    EXPECT_EQ(writtenValues(c.box), c.values) << c.box.minX << ".." << c.box.maxX;
  }
}

TEST_F(PictureWalk, ABoxWhereTheWalkCannotMoveOnIsAnOverflowNotAnEndlessFile) {
  // The lines on disk: the bounds, and what was written before the walk
  // stood still.
  const std::vector<std::pair<SaveBox, int>> stuck = {
      {{-1e8f, 1e8f, 100, 110}, 4},  // columns: px + 1 == px at once
      {{150, 151, -1e8f, 1e8f}, 5},  // no column, rows: py + 1 == py after the first value
  };
  for (const auto& [box, lines] : stuck) {
    EXPECT_EQ(stopCodeOf([&] { writtenValues(box); }), 6);
    EXPECT_EQ(linesIn(root / "P.PIC"), lines);
  }
}

}  // namespace
