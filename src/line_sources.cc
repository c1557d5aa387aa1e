#include "line_sources.h"

#include <exception>
#include <new>

namespace veltrano {

bool TextLines::next_line(std::string_view& line) {
  if (taken_) return false;
  taken_ = true;
  line = text_;
  return true;
}

// Reads like std::getline, except that memory which runs out for the line is not taken for
// the end of input: the std::bad_alloc goes on to the caller.
bool StreamLines::next_line(std::string_view& line) {
  using Traits = std::istream::traits_type;
  const std::istream::sentry sentry(in_, true);
  if (!sentry) return false;
  buffer_.clear();
  std::streambuf& source = *in_.rdbuf();
  bool any = false;
  bool line_feed = false;
  try {
    for (;;) {
      const Traits::int_type c = source.sbumpc();
      if (Traits::eq_int_type(c, Traits::eof())) break;
      any = true;
      if (Traits::to_char_type(c) == '\n') {
        line_feed = true;
        break;
      }
      buffer_ += Traits::to_char_type(c);
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    in_.setstate(std::ios::badbit);  // a read error: the end of the lines
    return false;
  }
  if (!line_feed) in_.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
  if (!any) return false;
  // A carriage return belongs to the line end only when a line feed follows it.
  if (line_feed && !buffer_.empty() && buffer_.back() == '\r') buffer_.pop_back();
  ++line_number_;
  line = buffer_;
  return true;
}

}  // namespace veltrano
