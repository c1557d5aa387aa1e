// Fuzzes the free-form reader: arbitrary bytes as a source of lines (standard input, a value
// text or an input file), read by a sequence of reads chosen by the input (one integer, one
// double, two integers, a rewind of the input file), in either profile. Besides running
// without undefined behaviour, every read is compared with a small model of the reading rules
// written here: the same status and the same values in the variables.
//
// Input: byte 0 chooses the profile (bit 0) and the source (bits 1-2); byte 1 the number of
// reads; then one byte per read; the rest is the source text.
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "free_form.h"
#include "fuzz_check.h"
#include "platform.h"
#include "profile.h"

namespace {

using veltrano::fuzz::show;

using veltrano::ReadStatus;

const char* status_name(ReadStatus s) {
  switch (s) {
    case ReadStatus::kOk:
      return "ok";
    case ReadStatus::kEndOfInput:
      return "end of input";
    case ReadStatus::kNotANumber:
      return "not a number";
    case ReadStatus::kOutOfRange:
      return "out of range";
    case ReadStatus::kZeroRepeatCount:
      return "zero repeat count";
  }
  return "?";
}

// Compares with ASCII directly, so the locale plays no part and a negative char from arbitrary
// bytes is simply not a digit.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// An empty text is refused. That is how model_integer rejects a lone "+", and how item() keeps
// "*5" from counting as a repeat.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// ---------------------------------------------------------------------------------------------
// The model: items.

ReadStatus model_integer(std::string_view text, std::int32_t& value) {
  // `value` is written only on success. The fuzz loop compares the variables after failed reads
  // too, so a refused item must leave the old value in place.
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (!all_digits(digits)) return ReadStatus::kNotANumber;
  // Leading zeros go first so that the length test below measures magnitude: "000000000012" is 12,
  // not out of range. One digit is kept, so "000" becomes "0".
  while (digits.size() > 1 && digits[0] == '0')
    digits.remove_prefix(1);
  // At most ten digits remain, so the sum stays within 9999999999 and cannot overflow 64 bits.
  // 2147483648 passes here and is refused by the range test below, while -2147483648 is accepted
  // because the sign is applied in 64 bits.
  if (digits.size() > 10) return ReadStatus::kOutOfRange;
  std::int64_t magnitude = 0;
  for (char c : digits)
    magnitude = magnitude * 10 + (c - '0');
  const std::int64_t v = negative ? -magnitude : magnitude;
  if (v < INT32_MIN || v > INT32_MAX) return ReadStatus::kOutOfRange;
  value = static_cast<std::int32_t>(v);
  return ReadStatus::kOk;
}

// The defaults describe a refusal, so model_double can return the untouched struct wherever the
// text breaks the grammar.
struct ExpectedDouble {
  ReadStatus status = ReadStatus::kNotANumber;
  bool check_value = false;  // false where the rules leave the value open
  double value = 0;
};

ExpectedDouble model_double(std::string_view text, bool windows) {
  ExpectedDouble e;
  if (text.empty()) return e;
  const bool negative = text[0] == '-';
  const std::string_view unsigned_text = text[0] == '+' || text[0] == '-' ? text.substr(1) : text;
  const std::string word = lower(unsigned_text);
  const double sign = negative ? -1.0 : 1.0;
  // "infinity" outside the Windows profile falls through to the number grammar, finds no digit
  // there and ends as not a number.
  if (word == "inf" || (windows && word == "infinity")) {
    e.status = ReadStatus::kOk;
    e.check_value = true;
    e.value = sign * HUGE_VAL;
    return e;
  }
  if (word == "nan") {
    e.status = ReadStatus::kOk;
    e.check_value = true;
    e.value = NAN;
    return e;
  }
  if (word.rfind("nan(", 0) == 0 && word.back() == ')' && word.size() >= 5) {
    // The text between the parentheses: "nan()" has five characters and gives an empty one.
    const std::string_view inner = std::string_view(word).substr(4, word.size() - 5);
    if (windows && inner.find_first_of("()") != std::string_view::npos) {
      e.status = ReadStatus::kOk;  // a text with parentheses of its own: value left open
      return e;
    }
    if (windows) {
      e.status = ReadStatus::kOk;
      e.check_value = true;
      e.value = NAN;
    }
    return e;  // Linux: not a number
  }
  // sign? digits* (. digits*)? with a digit somewhere, then ([eEdDqQ] sign? digits | sign digits)?
  std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  const std::size_t whole_start = i;
  while (i < text.size() && is_digit(text[i]))
    ++i;
  const std::string_view whole = text.substr(whole_start, i - whole_start);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    const std::size_t start = ++i;
    while (i < text.size() && is_digit(text[i]))
      ++i;
    fraction = text.substr(start, i - start);
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, while ".", "+"
  // and "e5" are refused.
  if (whole.empty() && fraction.empty()) return e;
  std::string exponent = "0";
  if (i < text.size()) {
    // The exponent letter may be missing if a sign stands in its place: "1+5" reads as 1e+5. Any
    // other character is not skipped, so the digit scan below finds nothing and the text is
    // refused.
    if (std::string_view("eEdDqQ").find(text[i]) != std::string_view::npos) ++i;
    std::string exponent_sign = "+";
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_sign = text[i++];
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i]))
      ++i;
    // Refuses an exponent without digits ("1e", "1e+") as well as anything left over after it
    // ("1e5x").
    if (i == start || i != text.size()) return e;
    exponent = exponent_sign + std::string(text.substr(start, i - start));
  }
  e.status = ReadStatus::kOk;
  // Rewritten into a form strtod understands, since it knows neither the d and q letters nor an
  // exponent without a letter: "-.5d3" becomes "-0.5e+3".
  const std::string normal = std::string(negative ? "-" : "") +
                             (whole.empty() ? std::string("0") : std::string(whole)) + "." +
                             std::string(fraction) + "e" + exponent;
  errno = 0;
  const double v = std::strtod(normal.c_str(), nullptr);
  // Zero is recognised by its digits, before the size of the result is looked at. "0e99999" is
  // thus a checked zero with its sign, and a zero result from nonzero digits is told apart as an
  // underflow, which falls through every branch below and stays unchecked.
  const bool all_zero =
      (std::string(whole) + std::string(fraction)).find_first_not_of('0') == std::string::npos;
  if (all_zero) {
    e.check_value = true;
    e.value = negative ? -0.0 : 0.0;
  } else if (std::isinf(v)) {
    e.check_value = windows;  // beyond the doubles: an infinity in the Windows profile
    e.value = v;
  } else if (std::fabs(v) >= DBL_MIN) {
    // Only normal doubles are compared. A nonzero text whose result is subnormal or underflows to
    // zero is accepted with its value left open.
    e.check_value = true;
    e.value = v;
  }
  return e;
}

// ---------------------------------------------------------------------------------------------
// The model: lines and reads.

enum class SourceKind { kStream, kText, kFile };

std::vector<std::string> split_lines(std::string_view data, SourceKind kind) {
  std::vector<std::string> lines;
  // A value text is one line whatever it holds: line feeds in it stay ordinary characters, and an
  // empty text still gives one empty line.
  if (kind == SourceKind::kText) {
    lines.emplace_back(data);
    return lines;
  }
  std::size_t start = 0;
  // A line feed at the very end adds no empty line: "a\n" gives one line, and empty data gives
  // none.
  while (start < data.size()) {
    const std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(data.substr(start));  // the last line, without its line end
      break;
    }
    std::string line(data.substr(start, end - start));
    // One carriage return is dropped, and only before a line feed: "a\r\nb\r" gives "a" and "b\r".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Outlives the single reads: `next` carries the position from one ModelRead to the next, and
// setting it to 0 is the model's rewind.
struct ModelSource {
  std::vector<std::string> lines;
  std::size_t next = 0;
};

// One read of one or more items. All state within a line lives here, so whatever is left of the
// current line is dropped with the object and the next read starts on a fresh line.
class ModelRead {
 public:
  ModelRead(ModelSource& source, bool windows) : source_(source), windows_(windows) {}

  ReadStatus integer(std::int32_t& variable) {
    std::string text;
    const ReadStatus s = item(text);
    // An empty text with kOk is a null value: the read succeeds and the variable keeps what it
    // had.
    if (s != ReadStatus::kOk || text.empty()) return s;
    return model_integer(text, variable);
  }

  // `unchecked` tells that the value is left open; the caller then takes the program's.
  ReadStatus real(double& variable, bool& unchecked) {
    unchecked = false;
    std::string text;
    const ReadStatus s = item(text);
    if (s != ReadStatus::kOk || text.empty()) return s;
    const ExpectedDouble e = model_double(text, windows_);
    if (e.status == ReadStatus::kOk) {
      if (e.check_value) {
        variable = e.value;
      } else {
        unchecked = true;
      }
    }
    return e.status;
  }

 private:
  bool separator(char c) const { return c == ',' || (windows_ && c == ';'); }
  bool ends_item(char c) const { return c == ' ' || c == '\t' || c == '/' || separator(c); }

  // The text of the next item; empty for a null value or after a slash.
  ReadStatus item(std::string& text) {
    text.clear();
    // The rest of a repeat group is handed out before the line is looked at again. `repeated_` may
    // be empty, so "3*" stands for three null values.
    if (repeats_ > 0) {
      --repeats_;
      text = repeated_;
      return ReadStatus::kOk;
    }
    if (ended_) return ReadStatus::kOk;
    for (;;) {
      if (!have_line_) {
        // Reached with items still wanted, so running out of lines is an end of input even if
        // earlier items of this read succeeded.
        if (source_.next >= source_.lines.size()) return ReadStatus::kEndOfInput;
        line_ = source_.lines[source_.next++];
        pos_ = 0;
        have_line_ = true;
      }
      while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
        ++pos_;
      if (pos_ == line_.size()) {
        // Blank lines are skipped, but `after_item_` is kept across the line change: in "1"
        // followed by a line ",2" the comma still ends the 1, and the second item is 2.
        have_line_ = false;
        continue;
      }
      const char c = line_[pos_];
      if (separator(c)) {
        ++pos_;
        // Only the first separator after an item belongs to it. In "1,,2" the first comma ends the
        // 1, the second returns a null value, and the third item is 2. A leading comma, with no
        // item before it, is a null value at once.
        if (after_item_) {  // the separator that ends the item before
          after_item_ = false;
          continue;
        }
        return ReadStatus::kOk;  // a null value
      }
      if (c == '/') {
        // Every later item of this read is then null as well: reading two integers from "5/" sets
        // the first and leaves the second unchanged, with kOk for both.
        ended_ = true;
        return ReadStatus::kOk;
      }
      break;
    }
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !ends_item(line_[pos_]))
      ++pos_;
    const std::string token = line_.substr(start, pos_ - start);
    // Set once for a whole repeat group, so in "2*5,7" the comma ends the group and the items are
    // 5, 5, 7.
    after_item_ = true;
    const std::size_t star = token.find('*');
    // Only plain digits before the first star make a repeat. "1.5*2" is passed on whole and
    // refused by the item parsers, and "2*3*4" repeats the text "3*4", which they refuse too.
    if (star != std::string::npos && all_digits(std::string_view(token).substr(0, star))) {
      std::string_view count_text = std::string_view(token).substr(0, star);
      // Without leading zeros, "000*5" is recognised as a zero count, and the length test keeps
      // stoll from seeing a number too large for it, on which it would throw.
      while (count_text.size() > 1 && count_text[0] == '0')
        count_text.remove_prefix(1);
      if (count_text == "0") return ReadStatus::kZeroRepeatCount;
      // A count beyond the 32-bit range is refused as out of range.
      if (count_text.size() > 10 || std::stoll(std::string(count_text)) > INT32_MAX) {
        return ReadStatus::kOutOfRange;
      }
      // One less than the count, because this call already delivers the first copy.
      repeats_ = std::stol(std::string(count_text)) - 1;
      repeated_ = token.substr(star + 1);
      text = repeated_;
      return ReadStatus::kOk;
    }
    text = token;
    return ReadStatus::kOk;
  }

  ModelSource& source_;
  bool windows_;
  std::string line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
  bool after_item_ = false;
  bool ended_ = false;
  long repeats_ = 0;
  std::string repeated_;
};

// Comparing bits tells -0.0 from 0.0, which == would not. NaNs are all taken as equal, whatever
// their sign and payload.
bool same_double(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The item parsers on their own, against the model.
void check_parsers(std::string_view text, bool windows) {
  // Both sides start from the same value, but it is compared only after a success; here a refusal
  // is judged by its status alone.
  std::int32_t got = 7;
  std::int32_t want = 7;
  const ReadStatus gs = veltrano::parse_integer(text, got);
  const ReadStatus ws = model_integer(text, want);
  FUZZ_CHECK(gs == ws && (gs != ReadStatus::kOk || got == want),
             "parse_integer \"" + show(text) + "\": " + status_name(gs) + " " +
                 std::to_string(got) + ", expected " + status_name(ws) + " " +
                 std::to_string(want));
  double value = 7;
  const ReadStatus ds = veltrano::parse_double(text, windows, value);
  const ExpectedDouble e = model_double(text, windows);
  FUZZ_CHECK(ds == e.status, "parse_double \"" + show(text) + "\": " + status_name(ds) +
                                 ", expected " + status_name(e.status));
  FUZZ_CHECK(veltrano::reads_as_double(text, windows) == (ds == ReadStatus::kOk),
             "reads_as_double \"" + show(text) + "\" disagrees with parse_double");
  if (ds == ReadStatus::kOk && e.check_value) {
    // %a prints the doubles exactly, so a difference in the last bit shows in the message.
    char detail[128];
    std::snprintf(detail, sizeof detail, "%a, expected %a", value, e.value);
    FUZZ_CHECK(same_double(value, e.value), "parse_double \"" + show(text) + "\": " + detail);
  }
}

// An input file holding the bytes, reachable by a path.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view data) {
    fd_ = ::memfd_create("veltrano-fuzz", 0);
    if (fd_ < 0) std::abort();
    std::size_t done = 0;
    while (done < data.size()) {
      // write may take fewer bytes than asked for, so the loop goes on from where it stopped.
      const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    // Opening this path gives a file position of its own at the start, although the writes above
    // left fd_ at the end. The path is good only while fd_ is open, so the object must live as
    // long as the file is to be opened by it.
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { ::close(fd_); }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // The two header bytes must be there; the subtractions of 2 below would wrap around otherwise.
  if (size < 2) return 0;
  const bool windows = (bytes[0] & 1) != 0;
  const veltrano::Profile& profile =
      windows ? veltrano::windows_profile() : veltrano::linux_profile();
  const int kind_bits = (bytes[0] >> 1) & 3;
  // Two bits give four values for three sources; 0 and 3 both choose the stream.
  const SourceKind kind = kind_bits == 1   ? SourceKind::kText
                          : kind_bits == 2 ? SourceKind::kFile
                                           : SourceKind::kStream;
  // Between 1 and 24 reads, but no more than the bytes that remain. With 10 bytes and a second
  // byte of 30, 30 % 24 + 1 gives 7 reads, and one byte is left as source text. A two-byte input
  // makes no reads at all.
  const std::size_t reads = std::min<std::size_t>(bytes[1] % 24 + 1, size - 2);
  const std::string_view ops(reinterpret_cast<const char*>(bytes) + 2, reads);
  const std::string_view data(reinterpret_cast<const char*>(bytes) + 2 + reads, size - 2 - reads);

  // Here the whole text is one item, so the parsers also meet blanks, separators and line feeds
  // that the reader would have split at.
  if (data.size() <= 256) check_parsers(data, windows);

  std::unique_ptr<veltrano::LineSource> source;
  std::istringstream stream{std::string(data)};
  std::unique_ptr<MemoryFile> memory;
  veltrano::InputFile* file = nullptr;
  switch (kind) {
    case SourceKind::kText:
      source = std::make_unique<veltrano::TextLines>(data);
      break;
    case SourceKind::kStream:
      source = std::make_unique<veltrano::StreamLines>(stream);
      break;
    case SourceKind::kFile: {
      memory = std::make_unique<MemoryFile>(data);
      auto input = std::make_unique<veltrano::InputFile>(memory->path(), "fuzz");
      // Taken before the move: ownership goes to `source`, but the object stays where it is, so
      // the pointer remains good for the rewinds.
      file = input.get();
      source = std::move(input);
      break;
    }
  }
  ModelSource model{split_lines(data, kind)};

  // Each program variable and its model twin start equal and are carried from read to read, so a
  // null value or a failed read that alters a variable on one side only shows up as a difference.
  std::int32_t a = 0x5a5a, b = -77, ma = 0x5a5a, mb = -77;
  double x = 1234.5, mx = 1234.5;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    const int op = static_cast<unsigned char>(ops[k]) % 4;
    const std::string where = "read " + std::to_string(k) + " (kind " + std::to_string(op) +
                              ") of \"" + show(data) + "\"";
    if (op == 3) {
      // Only an input file can be rewound, and both sides must go back together. For the other
      // sources the operation falls through and reads one integer.
      if (file != nullptr) {
        file->rewind();
        model.next = 0;
        continue;
      }
    }
    // Both readers are new for each operation, while the sources behind them keep their positions.
    // A failed read does not stop the loop, so the reads after an error are compared as well.
    veltrano::FreeFormRead read(*source, profile);
    ModelRead want(model, windows);
    if (op == 0 || op == 3) {
      const ReadStatus gs = read.integer(a);
      const ReadStatus ws = want.integer(ma);
      FUZZ_CHECK(gs == ws && a == ma, where + ": " + status_name(gs) + " " + std::to_string(a) +
                                          ", expected " + status_name(ws) + " " +
                                          std::to_string(ma));
    } else if (op == 1) {
      const ReadStatus gs = read.real(x);
      bool unchecked = false;
      const ReadStatus ws = want.real(mx, unchecked);
      // Where the rules leave the value open, the model takes over the program's, so that this
      // comparison and those of later reads start from the same number.
      if (unchecked) mx = x;
      char detail[128];
      std::snprintf(detail, sizeof detail, ": %s %a, expected %s %a", status_name(gs), x,
                    status_name(ws), mx);
      FUZZ_CHECK(gs == ws && same_double(x, mx), where + detail);
    } else {
      ReadStatus gs = read.integer(a);
      ReadStatus ws = want.integer(ma);
      // The second integer comes from the same pair of readers, so repeat counts, null values and
      // a slash carry over from the first: "2*5" sets both to 5. It is read only if both sides
      // accepted the first; otherwise `b` and `mb` must still agree untouched.
      if (gs == ReadStatus::kOk && ws == ReadStatus::kOk) {
        gs = read.integer(b);
        ws = want.integer(mb);
      }
      FUZZ_CHECK(gs == ws && a == ma && b == mb, where + ": " + status_name(gs) + " " +
                                                     std::to_string(a) + " " + std::to_string(b) +
                                                     ", expected " + status_name(ws) + " " +
                                                     std::to_string(ma) + " " + std::to_string(mb));
    }
  }
  return 0;
}
