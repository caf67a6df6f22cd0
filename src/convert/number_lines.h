// Checking that bytes are a file of numbers as the program writes them, one
// or more to a line, each line ending in CR LF, while the program's reader
// takes them: the reader accepts almost anything, the checker says what is
// wrong and where.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct NumberLines {
  std::size_t count = 0;  // numbers before the end of the data
  std::string problem;    // why the bytes are not such a file; "" when they are
};

// The check fed the bytes of a file in order, in pieces of any size; it
// holds the current item only, and no item longer than kItemMax.
class NumberLinesCheck {
 public:
  static constexpr std::size_t kItemMax = std::size_t{1} << 20;

  void feed(std::string_view bytes);
  // Whether the verdict is already known, whatever bytes follow.
  bool decided() const;
  // The verdict once every byte of the file has been fed.
  NumberLines finish();

 private:
  void takeDataByte(char c);
  void takeItemByte(char c);
  void endItem();
  void endLine();
  void noteLineProblem(std::string problem);

  std::string start_;        // the first bytes, for the PNG signature
  bool dataEnded_ = false;   // past the end-of-data byte
  bool binary_ = false;
  std::size_t line_ = 1;
  bool lineHasBytes_ = false;
  bool lineBreaks_ = false;  // a CR or LF in the line other than its CR LF
  bool pendingCr_ = false;
  std::size_t lineNumbers_ = 0;
  std::string itemProblem_;  // the line's first bad item
  std::string item_;
  bool itemTooLong_ = false;
  NumberLines result_;       // count so far, and the first line's problem
};

NumberLines checkNumberLines(std::string_view bytes);
