// The free-form reader: every answer, option value and input-file record is read item by item
// from a source of lines, with blanks, tabs, commas and line ends between the items, null
// values, repetitions (2*7, 3*) and a slash that ends a read early.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "profile.h"

namespace veltrano {

// A sequence of lines. A line feed ends a line, and a carriage return right before it belongs
// to the line end; the last line may lack its line end.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line, valid until the next call; false at the end of input.
  virtual bool next_line(std::string_view& line) = 0;
  // The number of the last line handed out, counting from 1.
  virtual long line_number() const = 0;
};

// A value text: one line, then the end of input.
class TextLines : public LineSource {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool next_line(std::string_view& line) override;
  long line_number() const override { return taken_ ? 1 : 0; }

 private:
  std::string_view text_;
  bool taken_ = false;
};

// The lines of a stream: standard input.
class StreamLines : public LineSource {
 public:
  explicit StreamLines(std::istream& in) : in_(in) {}
  bool next_line(std::string_view& line) override;
  long line_number() const override { return line_number_; }

 private:
  std::istream& in_;
  std::string buffer_;
  long line_number_ = 0;
};

enum class ReadStatus {
  kOk,              // the item was read, or kept its value (a null value, a slash before it)
  kEndOfInput,      // the input ended while the item was sought
  kNotANumber,      // the item holds a character that a number of its kind cannot
  kOutOfRange,      // an integer beyond the 32-bit range
  kZeroRepeatCount  // a repetition with the count 0
};

// One read: it starts at the line after the last line of the previous read from the same
// source, and the items are asked for one at a time. What stands after the last item on its
// line is never looked at.
class FreeFormRead {
 public:
  FreeFormRead(LineSource& source, const Profile& profile)
      : source_(source),
        semicolon_separates_(profile.semicolon_separates),
        extended_words_(profile.extended_special_words) {}

  ReadStatus integer(std::int32_t& variable);
  ReadStatus real(double& variable);

  // Whether the last item asked for got a value: false for a null value or after a slash.
  bool stored() const { return stored_; }
  // The text of the item that failed to read, for reports.
  std::string_view failed_item() const { return failed_item_; }
  long line_number() const { return source_.line_number(); }

 private:
  enum class Seek { kItem, kNull, kEnded, kEndOfInput };

  Seek seek();
  // Decodes the next item into `text` (its characters, empty for a null value); repetitions
  // are unfolded here.
  ReadStatus next_item(std::string_view& text);
  bool is_terminator(char c) const;

  LineSource& source_;
  bool semicolon_separates_;
  bool extended_words_;

  std::string_view line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
  bool after_item_ = false;  // an item ended and its separator has not been passed yet
  bool ended_ = false;       // a slash ended the read
  bool stored_ = false;      // the last item asked for got a value
  std::int64_t repeats_left_ = 0;
  std::string repeated_;  // the value of a repetition; empty for null values
  std::string failed_item_;
};

// Parsing of one item's characters.
ReadStatus parse_integer(std::string_view text, std::int32_t& value);
ReadStatus parse_double(std::string_view text, bool extended_words, double& value);

}  // namespace veltrano
