// Console text without the terminal's control sequences: what a console
// that is no terminal gets. ANSI control sequences (ESC '[' ... a final byte
// 40h..7Eh) are dropped; everything else is kept as it is. The state
// carries over between pieces, so a sequence may be cut anywhere.
#pragma once
#include <string>
#include <string_view>

class PlainConsole {
 public:
  // The bytes of text that a plain console shows, appended to out.
  void filter(std::string_view text, std::string& out);

 private:
  void put(char c, std::string& out);
  enum class Escape { Plain, Started, Sequence } escape_ = Escape::Plain;
};
