/*
 * Judges a byte stream as lines of numbers with a small state machine that carries over between
 * pieces of any size. feed passes data bytes to takeDataByte, which pairs CR with LF, and on to
 * takeItemByte, which gathers characters up to a space or comma. endItem and endLine then settle
 * the counts and faults, and the first faulty line fixes the problem reported. finish comes last,
 * as it closes a line left open.
 */
#include "convert/number_lines.h"

#include "device/data_file.h"
#include "device/scan_number.h"
#include "device/stop.h"

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

bool isBinary(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (byte < 32 && c != '\r' && c != '\n' && c != '\t') || byte >= 127;
}

// "-", then 1 to 7 digits: a number for certain, without scanning it.
bool isPlainWhole(std::string_view item) {
  if (item.starts_with('-')) item.remove_prefix(1);
  if (item.empty() || item.size() > 7) return false;
  for (char c : item) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void NumberLinesCheck::feed(std::string_view bytes) {
  for (char c : bytes) {
    // Collected ahead of the early exit below: the signature's first byte already counts as
    // binary, yet finish needs all eight to tell a PNG from other binary data.
    if (start_.size() < kPngSignature.size()) start_ += c;
    if (dataEnded_ || binary_) continue;
    if (c == kEndOfData) {
      dataEnded_ = true;
      continue;
    }
    if (isBinary(c)) {
      binary_ = true;
      continue;
    }
    takeDataByte(c);
  }
}

bool NumberLinesCheck::decided() const {
  return (binary_ || dataEnded_) && start_.size() >= kPngSignature.size();
}

// Lines end at CR LF; any other CR or LF stays in the line and spoils it.
void NumberLinesCheck::takeDataByte(char c) {
  lineHasBytes_ = true;
  if (c == '\r') {
    // In CR CR LF the second CR finds the first still pending, so the line is spoiled although the
    // last pair ends it.
    if (pendingCr_) lineBreaks_ = true;
    pendingCr_ = true;
    return;
  }
  if (c == '\n') {
    if (pendingCr_) {
      pendingCr_ = false;
      endLine();
    } else {
      lineBreaks_ = true;
    }
    return;
  }
  if (pendingCr_) lineBreaks_ = true;
  pendingCr_ = false;
  takeItemByte(c);
}

void NumberLinesCheck::takeItemByte(char c) {
  if (!result_.problem.empty()) return;
  if (c == ' ' || c == ',') return endItem();
  if (item_.size() < kItemMax) {
    item_ += c;
  } else {
    itemTooLong_ = true;
  }
}

void NumberLinesCheck::noteLineProblem(std::string problem) {
  if (itemProblem_.empty()) itemProblem_ = std::move(problem);
}

// Empty items are passed over, so "1, 2" counts two numbers although the space after the comma
// ends an item too.
void NumberLinesCheck::endItem() {
  const std::string where = "line " + std::to_string(line_);
  if (itemTooLong_) {
    noteLineProblem(where + " holds an item of more than " + std::to_string(kItemMax) + " characters");
  } else if (!item_.empty() && isPlainWhole(item_)) {
    ++lineNumbers_;
  } else if (!item_.empty()) {
    ScanResult scan = scanNumber(item_, 0, NumberTarget::Single);
    if (scan.error != 0) {
      noteLineProblem(where + ": " + std::string(errorMessage(scan.error)));
    } else if (scan.end != item_.size()) {
      noteLineProblem(where + " is not a number");
    } else {
      ++lineNumbers_;
    }
  }
  item_.clear();
  itemTooLong_ = false;
}

void NumberLinesCheck::endLine() {
  if (result_.problem.empty()) {
    endItem();
    const std::string where = "line " + std::to_string(line_);
    // Told ahead of item faults, because a stray break is dropped from the item: 1 LF 2 gathers as
    // 12, which would pass as a number.
    if (lineBreaks_) {
      result_.problem = where + " does not end in CR LF, which the program reads as a line end";
    } else if (!itemProblem_.empty()) {
      result_.problem = itemProblem_;
    } else if (lineNumbers_ == 0) {
      result_.problem = where + " holds no number";
    } else {
      result_.count += lineNumbers_;
    }
  }
  ++line_;
  lineHasBytes_ = false;
  lineBreaks_ = false;
  lineNumbers_ = 0;
  itemProblem_.clear();
}

NumberLines NumberLinesCheck::finish() {
  if (start_ == kPngSignature) return NumberLines{0, "it is a PNG file"};
  if (binary_) return NumberLines{0, "it holds binary data"};
  if (pendingCr_) lineBreaks_ = true;  // a CR that no LF followed
  pendingCr_ = false;
  // A last line that stops without any CR is still checked and counted.
  if (lineHasBytes_) endLine();
  return result_;
}

NumberLines checkNumberLines(std::string_view bytes) {
  NumberLinesCheck check;
  check.feed(bytes);
  return check.finish();
}
