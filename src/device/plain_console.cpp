/*
 * Copies text through a three-state filter, one byte at a time, holding back an ESC until the next
 * byte decides its fate.
 */
#include "device/plain_console.h"

void PlainConsole::filter(std::string_view text, std::string& out) {
  for (char c : text) put(c, out);
}

void PlainConsole::put(char c, std::string& out) {
  switch (escape_) {
    case Escape::Plain:
      if (c == '\x1b') {
        escape_ = Escape::Started;
      } else {
        out += c;
      }
      return;
    case Escape::Started:
      if (c == '[') {
        escape_ = Escape::Sequence;
        return;
      }
      // The byte is handled afresh, since it may itself be an ESC.
      out += '\x1b';
      escape_ = Escape::Plain;
      put(c, out);
      return;
    case Escape::Sequence:
      if (c >= 0x40 && c <= 0x7E) escape_ = Escape::Plain;
      return;
  }
}
