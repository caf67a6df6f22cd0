#include "device/line_entry.h"

#include <algorithm>

#include "device/scan_codes.h"
#include "device/scan_number.h"

namespace {

constexpr std::size_t kLongestLine = 255;

bool isFunctionKey(std::uint8_t s) { return (s >= scan::F1 && s <= scan::F10) || s == scan::F11 || s == scan::F12; }

// The line being edited and where it stands on the screen.
struct EditedLine {
  Display& display;
  std::string text;
  std::size_t cursor = 0;
  bool insert = false;
  int startRow;
  int startCol;

  std::pair<int, int> cellOf(std::size_t i) const {
    const long columns = display.columns();
    const long offset = startCol - 1 + static_cast<long>(i);
    return {startRow + static_cast<int>(offset / columns), static_cast<int>(offset % columns) + 1};
  }

  // The end of the line right after a character in the last column: the
  // text cursor stands past that column (a pending wrap), and the next
  // character ends the line first, scrolling on the last scrolling row.
  bool startsRow(std::size_t i) const {
    return i > 0 && (startCol - 1 + static_cast<long>(i)) % display.columns() == 0;
  }
  bool pendingWrapAt(std::size_t i) const { return i == text.size() && startsRow(i); }

  void moveTo(std::size_t i) {
    if (pendingWrapAt(i)) {
      movePastRow(i);
      return;
    }
    auto [row, col] = cellOf(i);
    display.moveTextCursor(row, col);
  }

  // Past the last column of the row that holds character i - 1.
  void movePastRow(std::size_t i) { display.moveTextCursor(cellOf(i - 1).first, display.columns() + 1); }

  // The entry cursor is drawn where the next character goes: after a
  // pending wrap that is the start of the next row, unless reaching it
  // scrolls the screen first.
  void showEntryCursor() {
    if (pendingWrapAt(cursor)) {
      const int nextRow = cellOf(cursor - 1).first + 1;
      if (nextRow >= display.rows()) return;
      display.moveTextCursor(nextRow, 1);
    } else {
      moveTo(cursor);
    }
    display.toggleEntryCursor(insert);
  }

  // Writes the line again from `from` on and blanks what is left over of
  // its old length, then puts the screen cursor back on the line cursor.
  void showFrom(std::size_t from, std::size_t oldLength) {
    // Writing from the start of a row goes through the line end of the row
    // above, so the last scrolling row scrolls as it fills.
    if (startsRow(from)) {
      movePastRow(from);
    } else {
      moveTo(from);
    }
    const long scrollsBefore = display.scrollCount();
    display.writeChars(std::string_view(text).substr(from));
    if (oldLength > text.size()) display.writeChars(std::string(oldLength - text.size(), ' '));
    startRow -= static_cast<int>(display.scrollCount() - scrollsBefore);
    moveTo(cursor);
  }

  // An ordinary character at the cursor; false when the line is full.
  bool enter(char ch) {
    const std::size_t oldLength = text.size();
    if (insert || cursor == text.size()) {
      if (text.size() >= kLongestLine) return false;
      text.insert(text.begin() + static_cast<long>(cursor), ch);
    } else {
      text[cursor] = ch;
    }
    ++cursor;
    showFrom(cursor - 1, oldLength);
    return true;
  }

  void erase(std::size_t at) {
    const std::size_t oldLength = text.size();
    text.erase(at, 1);
    cursor = at;
    showFrom(at, oldLength);
  }
};

}  // namespace

std::string LineEntry::editLine() {
  EditedLine line{display_, {}, 0, false, display_.textRow(), display_.textColumn()};
  if (line.startCol > display_.columns()) {
    // A pending wrap: the line starts on the next row.
    display_.endLine();
    line.startRow = display_.textRow();
    line.startCol = 1;
  }
  auto beep = [&] { host_.bell(); };
  for (;;) {
    line.showEntryCursor();
    KeyEvent key = keyboard_.waitKey();
    line.showEntryCursor();
    line.moveTo(line.cursor);

    if (key.ctrlBreak || key.code == 3) {
      line.moveTo(line.text.size());
      stopOnBreak();
    }
    if (key.code == 0) {
      switch (key.scan) {
        case scan::Left:
          if (line.cursor > 0) --line.cursor;
          break;
        case scan::Right:
          if (line.cursor < line.text.size()) {
            ++line.cursor;
          } else if (!line.enter(' ')) {
            beep();
          }
          break;
        case scan::Home: line.cursor = 0; break;
        case scan::End: line.cursor = line.text.size(); break;
        case scan::Ins: line.insert = !line.insert; break;
        case scan::Del:
          if (line.cursor < line.text.size()) line.erase(line.cursor);
          break;
        default:
          if (!isFunctionKey(key.scan)) beep();
          break;
      }
      continue;
    }
    switch (key.code) {
      case 13:
        line.moveTo(line.cursor);
        return line.text;
      case 8:
        if (line.cursor > 0) line.erase(line.cursor - 1);
        break;
      case 27: {
        const std::size_t oldLength = line.text.size();
        line.text.clear();
        line.cursor = 0;
        line.showFrom(0, oldLength);
        break;
      }
      case 9:
        do {
          if (!line.enter(' ')) {
            beep();
            break;
          }
        } while (line.cursor % 8 != 0);
        break;
      case 20:   // Ctrl+T: no function-key row here
      case 253:  // thrown away
        break;
      default:
        if (!line.enter(static_cast<char>(key.code))) beep();
        break;
    }
  }
}

namespace {

bool onlyBlanks(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

float LineEntry::enterNumber(std::string_view prompt) {
  for (;;) {
    display_.writeChars(prompt);
    display_.writeChars("? ");
    const std::string typed = editLine();
    display_.endLine();
    const ScanResult result = scanNumber(typed, 0, NumberTarget::Single);
    if (result.error != 0) {
      display_.endLine();
      display_.writeChars(errorMessage(result.error));
    } else if (onlyBlanks(std::string_view(typed).substr(std::min(result.end, typed.size())))) {
      return static_cast<float>(result.value);
    }
    display_.endLine();
    display_.writeChars("Redo from start");
    display_.endLine();
  }
}

std::string LineEntry::enterText(std::string_view prompt) {
  for (;;) {
    display_.writeChars(prompt);
    display_.writeChars("? ");
    const std::string typed = editLine();
    display_.endLine();
    std::string_view rest(typed);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      const std::size_t close = rest.find('"');
      std::string answer(rest.substr(0, close));
      if (close == std::string_view::npos || onlyBlanks(rest.substr(close + 1))) return answer;
    } else if (rest.find(',') == std::string_view::npos) {
      while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
      return std::string(rest);
    }
    display_.endLine();
    display_.writeChars("Redo from start");
    display_.endLine();
  }
}

std::string LineEntry::enterLine(std::string_view prompt) {
  display_.writeChars(prompt);
  std::string typed = editLine();
  display_.endLine();
  return typed;
}
