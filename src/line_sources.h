// Sources of lines for the free-form reader: a value text, standard input and (in platform.h)
// the input files.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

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

// The lines of a stream: standard input. A read error ends the lines like the end of input;
// memory that runs out for a long line is std::bad_alloc.
class StreamLines : public LineSource {
 public:
  // A line is taken from the stream in pieces of at most this many bytes.
  static constexpr std::size_t kPieceBytes = 4096;

  explicit StreamLines(std::istream& in) : in_(in) {}
  bool next_line(std::string_view& line) override;
  long line_number() const override { return line_number_; }

 private:
  std::istream& in_;
  std::array<char, kPieceBytes> piece_{};
  std::string buffer_;
  long line_number_ = 0;
};

}  // namespace veltrano
