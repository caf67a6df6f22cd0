// The bytes of a key script from the reading place on: a text held whole, or
// a stream read a piece at a time that keeps only the bytes not yet passed,
// so a script file of any length is read in the same memory.
#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

class ScriptBytes {
 public:
  // No limit: the stream to its end.
  static constexpr std::size_t kWholeStream = static_cast<std::size_t>(-1);
  static constexpr std::size_t kPieceBytes = 64 * 1024;

  explicit ScriptBytes(std::string text);
  // At most `limit` bytes of in from where it stands, read through its
  // buffer as `<<` of the buffer reads: a fault ends the bytes as the end
  // does. pieceBytes: how many are read at a time.
  ScriptBytes(std::istream& in, std::size_t limit = kWholeStream, std::size_t pieceBytes = kPieceBytes);

  // The bytes ahead: at least `count` of them unless the script ends first.
  std::string_view ahead(std::size_t count) {
    while (held_.size() - start_ < count && readMore()) {
    }
    return std::string_view(held_.data() + start_, held_.size() - start_);
  }
  // Where in ahead() the first of `chars` at or after `from` is, reading on
  // as far as needed; npos when the script ends first.
  std::size_t find(std::string_view chars, std::size_t from);
  // Passes count bytes of ahead().
  void skip(std::size_t count) {
    start_ += count;
    passed_ += count;
  }
  // Passes the bytes up to the next of `chars`, keeping none of them; false
  // when the script ends first (all is passed then).
  bool skipTo(std::string_view chars);
  // How many bytes have been passed.
  std::size_t position() const { return passed_; }

 private:
  bool readMore();

  std::istream* in_ = nullptr;
  std::size_t left_ = 0;  // bytes of in_ still to read
  std::size_t pieceBytes_ = kPieceBytes;
  std::string held_;       // read, from held_[start_] on not yet passed
  std::size_t start_ = 0;
  std::size_t passed_ = 0;
};
