#include "line_sources.h"

namespace veltrano {

bool TextLines::next_line(std::string_view& line) {
  if (taken_) return false;
  taken_ = true;
  line = text_;
  return true;
}

bool StreamLines::next_line(std::string_view& line) {
  if (!std::getline(in_, buffer_)) return false;
  // A carriage return belongs to the line end only when a line feed follows it.
  if (!in_.eof() && !buffer_.empty() && buffer_.back() == '\r') buffer_.pop_back();
  ++line_number_;
  line = buffer_;
  return true;
}

}  // namespace veltrano
