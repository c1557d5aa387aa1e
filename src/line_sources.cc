#include "line_sources.h"

#include <ios>

namespace veltrano {

bool TextLines::next_line(std::string_view& line) {
  if (taken_) return false;
  taken_ = true;
  line = text_;
  return true;
}

// Reads like std::getline, except that memory which runs out for the line is not taken for
// the end of input: the std::bad_alloc goes on to the caller. The stream hands the line over
// in pieces that fill a fixed array, so that it can scan its own buffer for the line feed.
bool StreamLines::next_line(std::string_view& line) {
  buffer_.clear();
  bool any = false;
  bool line_feed = false;
  for (;;) {
    in_.getline(piece_.data(), static_cast<std::streamsize>(piece_.size()));
    const auto taken = static_cast<std::size_t>(in_.gcount());
    if (in_.bad()) return false;  // a read error: the end of the lines
    any = any || taken > 0;
    const bool piece_full = in_.fail() && !in_.eof() && taken + 1 == piece_.size();
    if (!piece_full) {
      // Either the line feed was taken (and counted), or the input ended.
      line_feed = !in_.fail() && !in_.eof();
      buffer_.append(piece_.data(), line_feed ? taken - 1 : taken);
      break;
    }
    buffer_.append(piece_.data(), taken);  // the line goes on
    in_.clear(in_.rdstate() & ~std::ios::failbit);
  }
  if (!line_feed) {
    in_.clear(in_.rdstate() & ~std::ios::failbit);
    in_.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
  }
  if (!any) return false;
  // A carriage return belongs to the line end only when a line feed follows it.
  if (line_feed && !buffer_.empty() && buffer_.back() == '\r') buffer_.pop_back();
  ++line_number_;
  line = buffer_;
  return true;
}

}  // namespace veltrano
