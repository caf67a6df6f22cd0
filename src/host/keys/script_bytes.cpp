/*
 * Serves a script's bytes from one buffer, held_, in which start_ marks the reading place.
 * Searches run over what is held and call readMore when that is used up. Since readMore moves the
 * unread bytes to the front, offsets are kept relative to start_, and a view from ahead() does not
 * outlast the next read.
 */
#include "host/keys/script_bytes.h"

#include <algorithm>
#include <istream>
#include <utility>

ScriptBytes::ScriptBytes(std::string text) : held_(std::move(text)) {}

// A piece of 0 bytes would read nothing and pass for the end of the stream, hence at least 1.
ScriptBytes::ScriptBytes(std::istream& in, std::size_t limit, std::size_t pieceBytes)
    : in_(&in), left_(limit), pieceBytes_(std::max<std::size_t>(pieceBytes, 1)) {}

namespace {

// The first of a few chars in text from `from` on (the algorithm, not
// string::find_first_of, which calls memchr on chars for every byte).
std::size_t firstOf(std::string_view text, std::string_view chars, std::size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  const auto found = std::find_first_of(text.begin() + from, text.end(), chars.begin(), chars.end());
  return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

}  // namespace

// Drops the bytes passed, then appends the next piece.
bool ScriptBytes::readMore() {
  if (!in_ || left_ == 0) return false;
  held_.erase(0, start_);
  start_ = 0;
  const std::size_t kept = held_.size();
  const std::size_t wanted = std::min(pieceBytes_, left_);
  // Makes room for a full piece; the second resize cuts off what the stream did not fill.
  held_.resize(kept + wanted);
  const auto got = static_cast<std::size_t>(std::max<std::streamsize>(
      in_->rdbuf()->sgetn(held_.data() + kept, static_cast<std::streamsize>(wanted)), 0));
  held_.resize(kept + got);
  // An empty read sets left_ to 0, so the stream is not asked again.
  left_ = got == 0 ? 0 : left_ - got;
  return got > 0;
}

std::size_t ScriptBytes::find(std::string_view chars, std::size_t from) {
  for (;;) {
    const std::size_t found = firstOf(held_, chars, start_ + from);
    if (found != std::string_view::npos) return found - start_;
    // Bytes already searched are not searched again: with 6 unread bytes held, the new piece
    // starts at offset 6.
    from = held_.size() - start_;
    if (!readMore()) return std::string_view::npos;
  }
}

bool ScriptBytes::skipTo(std::string_view chars) {
  for (;;) {
    const std::size_t found = firstOf(held_, chars, start_);
    const std::size_t to = found == std::string_view::npos ? held_.size() : found;
    passed_ += to - start_;
    start_ = to;
    if (found != std::string_view::npos) return true;
    if (!readMore()) return false;
  }
}
