// The free-form reader: every answer, option value and input-file record is read item by item
// from a source of lines, with blanks, tabs, commas and line ends between the items, null
// values, repetitions (2*7, 3*) and a slash that ends a read early.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_sources.h"
#include "profile.h"

namespace veltrano {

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
  // Reads one double item like real(), and drops its value.
  ReadStatus skip_real();

  // Whether the last item asked for got a value: false for a null value or after a slash.
  bool stored() const { return stored_; }
  // The text of the item that failed to read, for reports: as much of it as a report quotes
  // (see quote_input), and a byte more when it is longer.
  std::string_view failed_item() const { return failed_item_; }
  long line_number() const { return source_.line_number(); }

 private:
  enum class Seek { kItem, kNull, kEnded, kEndOfInput };

  Seek seek();
  // Decodes the next item into `text` (its characters, empty for a null value); repetitions
  // are unfolded here.
  ReadStatus next_item(std::string_view& text);
  // The next item, read by `parse` (text -> ReadStatus) unless it is a null value: the shared
  // part of integer(), real() and skip_real().
  template <class Parse>
  ReadStatus read_item(Parse parse);
  bool is_terminator(char c) const;
  void keep_failed_item(std::string_view item);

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
// Whether parse_double() reads the text, without working out the value.
bool reads_as_double(std::string_view text, bool extended_words);

}  // namespace veltrano
