/*
 * Compares copyFile with the standard library's copy_file, which serves as the model, so the table
 * of cases lists no expected results. makeSource fills a folder with a large file, a small one and
 * a subfolder. Each case copies once each way in two such folders, and outcomeOf turns what is
 * left into values to compare. A second test covers the form of copyFile that throws.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "file_bytes.h"
#include "host/keys/text_file.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A source of more than one block of the copy, not readable by others.
void makeSource(const fs::path& folder) {
  std::string bytes;
  // The pattern repeats every 251 bytes, which divides no power of two, so a block of such a size
  // that is lost or misplaced shows up in the comparison.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 % 251);
  writeBytes(folder / "A.PIC", bytes);
  fs::permissions(folder / "A.PIC", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  writeBytes(folder / "OLD.PIC", "old bytes");
  fs::create_directory(folder / "pxpic");
}

struct Outcome {
  bool copied;
  std::error_code error;
  std::string bytes;  // of the target after the copy ("-" when there is none)
  fs::perms mode;
};

struct CopyCase {
  const char* what;
  const char* from;
  const char* to;
  bool overwrite;
};

Outcome outcomeOf(const fs::path& to, bool copied, std::error_code error) {
  std::error_code ignored;
  const bool file = fs::is_regular_file(to, ignored);
  // A target that is missing or is a folder has no bytes to read and gives "-" and no permissions.
  // The mode is compared to catch a copy that loses the source's 0640.
  return {copied, error, file ? bytesOf(to) : "-", file ? fs::status(to).permissions() : fs::perms::none};
}

}  // namespace

// The copy does what the library's copy_file does, refusals and their error
// codes included: each case in two like folders, one copied each way.
TEST(FileCopyTest, CopiesAndRefusesAsCopyFileDoes) {
  const CopyCase cases[] = {
      {"a new file, its mode with it", "A.PIC", "NEW.PIC", false},
      {"an existing file kept without overwrite", "A.PIC", "OLD.PIC", false},
      {"an existing file replaced with overwrite", "A.PIC", "OLD.PIC", true},
      {"a missing source", "GONE.PIC", "NEW.PIC", true},
      {"a folder as the source", "pxpic", "NEW.PIC", true},
      {"a folder as the target", "A.PIC", "pxpic", true},
      {"the file onto itself", "A.PIC", "A.PIC", true},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh folders for each case, so a file replaced in one cannot affect the next.
    TempFolder library, ours;
    makeSource(library.path());
    makeSource(ours.path());
    std::error_code libraryError, ourError;
    const auto options = c.overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    const bool libraryCopied = fs::copy_file(library / c.from, library / c.to, options, libraryError);
    const bool ourCopied = copyFile(ours / c.from, ours / c.to, c.overwrite, ourError);
    const Outcome expected = outcomeOf(library / c.to, libraryCopied, libraryError);
    const Outcome got = outcomeOf(ours / c.to, ourCopied, ourError);
    EXPECT_EQ(got.copied, expected.copied);
    EXPECT_EQ(got.error, expected.error) << got.error.message() << " / " << expected.error.message();
    EXPECT_EQ(got.bytes, expected.bytes);
    EXPECT_EQ(got.mode, expected.mode);
  }
}

// Without an error code a refusal throws what copy_file throws.
TEST(FileCopyTest, ARefusalThrowsTheLibrarysError) {
  TempFolder folder;
  makeSource(folder.path());
  std::string libraryText, ourText;
  try {
    fs::copy_file(folder / "A.PIC", folder / "OLD.PIC");
  } catch (const fs::filesystem_error& failure) {
    libraryText = failure.what();
  }
  try {
    copyFile(folder / "A.PIC", folder / "OLD.PIC", false);
  } catch (const fs::filesystem_error& failure) {
    ourText = failure.what();
  }
  // Without this check, two calls that both failed to throw would leave two equal, empty texts.
  // Both copies use the same folder, so paths quoted in the texts agree.
  EXPECT_FALSE(ourText.empty());
  EXPECT_EQ(ourText, libraryText);
  // A refused copy must leave the target as it was, not emptied or half written.
  EXPECT_EQ(bytesOf(folder / "OLD.PIC"), "old bytes");
}
