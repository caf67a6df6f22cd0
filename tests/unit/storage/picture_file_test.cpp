#include "storage/picture_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "device/program.h"
#include "fake_host.h"
#include "file_bytes.h"
#include "temp_folder.h"
#include "test_site.h"

namespace {

namespace fs = std::filesystem;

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
  // The stop leaves no file behind: the unfinished picture is dropped.
  const std::vector<SaveBox> stuck = {
      {-1e8f, 1e8f, 100, 110},  // columns: px + 1 == px at once
      {150, 151, -1e8f, 1e8f},  // no column, rows: py + 1 == py after the first value
  };
  for (const SaveBox& box : stuck) {
    EXPECT_EQ(stopCodeOf([&] { writtenValues(box); }), 6);
    EXPECT_FALSE(std::filesystem::exists(root / "P.PIC"));
  }
}

// The window closed in the middle of a long Save: the program ends as on
// Quit, and the picture saved before under that name stays as it was.
TEST(PictureSave, AClosedWindowEndsASaveAndKeepsTheOldPicture) {
  TempFolder start{"pentra2-close", {"pxpic"}};
  const std::string old = " 149 \r\n 151 \r\n 109 \r\n 111 \r\n 3 \r\n";
  std::ofstream(start.path() / "pxpic" / "P.PIC", std::ios::binary) << old;
  FakeHost host;
  host.closeAfterLooks = 100;  // looked at once a row: 178 rows
  bool ended = false;
  runProgram(host, start.path(), [&](Devices& dev) {
    dev.display.setScreenMode(0x13, kTestSite);
    writePicture(dev, "pxpic\\p.pic", SaveBox{0, 319, 20, 199});
    ended = true;
  });
  EXPECT_FALSE(ended);
  EXPECT_EQ(host.closeAfterLooks, 0);
  EXPECT_EQ(host.console.find("in module"), std::string::npos);
  EXPECT_EQ(bytesOf(start.path() / "pxpic" / "P.PIC"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(start.path() / "pxpic"), fs::directory_iterator()), 1);
}

}  // namespace
