// The free-form reader: answers, option values and input-file records, item by item.
#include "free_form.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "profile.h"

namespace veltrano {
namespace {

// Checks the free-form reader from the bottom up: how streams split into lines, how one item reads
// as an integer or a double, and how whole records use separators, null values and repetitions.
// Small helpers wrap a text as input, preset the target variables with marker values and return
// the status with whatever the variables hold afterwards, so a table row can tell a stored value
// from an untouched one. Tables that hold for both profiles loop over this array, while behaviour
// that differs by platform has separate tables or columns. Items for doubles are also given
// straight to the conversion, without lines or separators around them.
const Profile* const kProfiles[] = {&linux_profile(), &windows_profile()};

// What a variable holds before the read; a read that gives it no value leaves this.
constexpr std::int32_t kUnset = -77;
// The marker has an exact binary form, so comparing bits shows whether a failed or null read left
// the variable alone.
constexpr double kUnsetReal = -77.25;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Lines of a stream, read by one read after the other, as standard input or an input file.
class Input {
 public:
  // The order of the members matters: `lines_` is built on `stream_`, and members are initialised
  // in the order they are declared, so the stream must stay declared first.
  explicit Input(std::string text) : stream_(std::move(text)), lines_(stream_) {}

  // Each call makes a new read on the shared `lines_`. What the previous read left on its line is
  // therefore gone, while the position in the stream carries on from call to call.
  ReadStatus one_integer(const Profile& profile, std::int32_t& value) {
    return FreeFormRead(lines_, profile).integer(value);
  }
  // A record of two integers, as in "ages.dat": the status of the first item that fails.
  ReadStatus two_integers(const Profile& profile, std::int32_t& first, std::int32_t& second) {
    // Both items come from one read object, so the second can use the rest of the line or a copy
    // left over from a repetition: "2*7" gives 7 and 7. Two separate reads would look for the
    // second item on the next line.
    FreeFormRead read(lines_, profile);
    const ReadStatus status = read.integer(first);
    // The second item is not tried once the first has failed, so "x 5" leaves both variables as
    // they were.
    return status != ReadStatus::kOk ? status : read.integer(second);
  }
  ReadStatus one_real(const Profile& profile, double& value) {
    return FreeFormRead(lines_, profile).real(value);
  }

 private:
  std::istringstream stream_;
  StreamLines lines_;
};

// Compares doubles by representation: +0 and -0 count as different, which `==` would hide, and a
// value has to match to the last bit.
std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

struct IntegerRead {
  ReadStatus status;
  std::int32_t value;
};

// The value starts as `kUnset` and is returned whatever the status, so "," shows up as `kOk` with
// `kUnset`: a successful read that stored nothing.
IntegerRead read_integer(std::string_view input, const Profile& profile) {
  Input lines{std::string(input)};
  IntegerRead result{ReadStatus::kOk, kUnset};
  result.status = lines.one_integer(profile, result.value);
  return result;
}

struct PairRead {
  ReadStatus status;
  std::int32_t first;
  std::int32_t second;
};

// Both values are preset, which lets a row show how far a record got before it failed: "5 x" ends
// with 5 and `kUnset`.
PairRead read_pair(std::string_view input, const Profile& profile) {
  Input lines{std::string(input)};
  PairRead result{ReadStatus::kOk, kUnset, kUnset};
  result.status = lines.two_integers(profile, result.first, result.second);
  return result;
}

struct RealRead {
  ReadStatus status;
  double value;
};

// The counterpart for one double, taken through the line and separator rules and not only through
// `parse_double`. The profile therefore decides which separators and words count.
RealRead read_real(std::string_view input, const Profile& profile) {
  Input lines{std::string(input)};
  RealRead result{ReadStatus::kOk, kUnsetReal};
  result.status = lines.one_real(profile, result.value);
  return result;
}

// `value` is what the variable must hold after the read, so rows with a null value or a failure
// carry `kUnset` there.
struct IntegerCase {
  const char* input;
  ReadStatus status;
  std::int32_t value;
};

// The value is checked for failing rows too, because a read that fails must not leave a partly
// converted number behind.
void expect_integer_reads(std::span<const IntegerCase> cases, const Profile& profile) {
  for (const IntegerCase& c : cases) {
    const IntegerRead read = read_integer(c.input, profile);
    EXPECT_EQ(read.status, c.status) << profile.name << ", input \"" << c.input << '"';
    EXPECT_EQ(read.value, c.value) << profile.name << ", input \"" << c.input << '"';
  }
}

constexpr ReadStatus kOk = ReadStatus::kOk;
constexpr ReadStatus kEnd = ReadStatus::kEndOfInput;
// A status, not a floating-point NaN: it marks an item that does not read as the type asked for,
// integers included.
constexpr ReadStatus kNaN = ReadStatus::kNotANumber;
constexpr ReadStatus kRange = ReadStatus::kOutOfRange;
constexpr ReadStatus kZeroCount = ReadStatus::kZeroRepeatCount;

// Blank lines before the item are skipped, and text after its separator is never judged, so "-12
// x" reads as -12. Leading zeros do not change the base: "007" is 7.
TEST(IntegerAnswer, WhatStandsAroundTheItem) {
  // clang-format off
  const IntegerCase cases[] = {
      {"\t  +3 and then some words\n",  kOk,  3},
      {"\n\n2\n",                       kOk,  2},
      {"   \t\n \n7\n",                 kOk,  7},
      {"2 3\n",                         kOk,  2},
      {"2,3\n",                         kOk,  2},
      {"2\t3\n",                        kOk,  2},
      {"2/\n",                          kOk,  2},
      {"5",                             kOk,  5},  // a last line without line end
      {"-12 x\n",                       kOk,  -12},
      {"007\n",                         kOk,  7},
  };
  // clang-format on
  for (const Profile* profile : kProfiles)
    expect_integer_reads(cases, *profile);
}

// A null value succeeds without storing anything. A repeat count of 0 fails even with no value
// after it, as "0*" shows, whereas "2*x" has a usable count and fails because of the x.
TEST(IntegerAnswer, NullValuesSlashAndRepetitions) {
  // clang-format off
  const IntegerCase cases[] = {
      {",\n",          kOk,        kUnset},
      {"  , 9\n",      kOk,        kUnset},
      {"/\n",          kOk,        kUnset},
      {"/ 9\n",        kOk,        kUnset},
      {"3*\n",         kOk,        kUnset},
      {"2*3\n",        kOk,        3},
      {"1*-4\n",       kOk,        -4},
      {"0*5\n",        kZeroCount, kUnset},
      {"0*\n",         kZeroCount, kUnset},
      {"2*x\n",        kNaN,       kUnset},
  };
  // clang-format on
  for (const Profile* profile : kProfiles)
    expect_integer_reads(cases, *profile);
}

// The limit is on the value and not on the number of digits, so "00002147483647" still fits. The
// range is not symmetric: -2147483648 reads, but the same digits without the sign are out of
// range.
TEST(IntegerAnswer, ThirtyTwoBitRange) {
  // clang-format off
  const IntegerCase cases[] = {
      {"2147483647\n",            kOk,    kInt32Max},
      {"+2147483647\n",           kOk,    kInt32Max},
      {"-2147483648\n",           kOk,    kInt32Min},
      {"00002147483647\n",        kOk,    kInt32Max},
      {"2147483648\n",            kRange, kUnset},
      {"-2147483649\n",           kRange, kUnset},
      {"99999999999999999999\n",  kRange, kUnset},
      {"4294967298\n",            kRange, kUnset},  // 2^32 + 2 must not wrap to 2
  };
  // clang-format on
  for (const Profile* profile : kProfiles)
    expect_integer_reads(cases, *profile);
}

// The whole item has to be an integer. "2x" is not cut down to 2, "2." and "1e3" are refused
// although their values are whole, and "0x10" is not taken as hexadecimal.
TEST(IntegerAnswer, ItemsThatAreNoInteger) {
  for (const char* input : {"2.5\n", "2.\n", "x\n", "2x\n", "1e3\n", "1-\n", "--1\n", "0x10\n"}) {
    for (const Profile* profile : kProfiles) {
      const IntegerRead read = read_integer(input, *profile);
      EXPECT_EQ(read.status, kNaN) << profile->name << ", input \"" << input << '"';
      EXPECT_EQ(read.value, kUnset) << profile->name << ", input \"" << input << '"';
    }
  }
  // A sign without digits is no integer either.
  for (const char* input : {"+\n", "-\n"}) {
    // Only success is ruled out here; which failing status a lone sign gets is left open.
    for (const Profile* profile : kProfiles) {
      EXPECT_NE(read_integer(input, *profile).status, kOk) << input;
    }
  }
}

// Lines that are empty or hold only blanks give no null value. The search goes on past them until
// the input ends, and that is reported as the end and not as a bad item.
TEST(IntegerAnswer, EndOfInputWhileTheItemIsSought) {
  // clang-format off
  const IntegerCase cases[] = {
      {"",                kEnd,  kUnset},
      {"\n",              kEnd,  kUnset},
      {"\n  \t\n\n   ",   kEnd,  kUnset},
  };
  // clang-format on
  for (const Profile* profile : kProfiles)
    expect_integer_reads(cases, *profile);
}

TEST(IntegerAnswer, SemicolonSeparatesOnlyOnWindows) {
  // clang-format off
  const IntegerCase on_windows[] = {
      {"2;\n",     kOk,  2},
      {"2;x\n",    kOk,  2},
      {";\n",      kOk,  kUnset},
      {"; 4\n",    kOk,  kUnset},
  };
  // Without its role as separator the semicolon is an ordinary character of the item, so "2;" is
  // one item that is not an integer and even the leading 2 is not stored.
  const IntegerCase on_linux[] = {
      {"2;\n",     kNaN, kUnset},
      {"2;x\n",    kNaN, kUnset},
      {";\n",      kNaN, kUnset},
  };
  // clang-format on
  expect_integer_reads(on_windows, windows_profile());
  expect_integer_reads(on_linux, linux_profile());
}

// `value` is carried through all the reads on purpose. The fourth read meets "/ 8" and must keep
// the 5 from the read before, and the last one meets the end of input and must keep the 9.
TEST(IntegerAnswer, EachReadStartsOnTheLineAfterThePreviousRead) {
  for (const Profile* profile : kProfiles) {
    Input input("2 3\n4 garbage\n\n\n5,6\n/ 8\n9");
    std::int32_t value = kUnset;
    EXPECT_EQ(input.one_integer(*profile, value), kOk);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(input.one_integer(*profile, value), kOk);
    EXPECT_EQ(value, 4);  // not the 3 that was left on the first line
    EXPECT_EQ(input.one_integer(*profile, value), kOk);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(input.one_integer(*profile, value), kOk);
    EXPECT_EQ(value, 5);  // the slash ended the read; the 8 is never looked at
    EXPECT_EQ(input.one_integer(*profile, value), kOk);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(input.one_integer(*profile, value), kEnd);
    EXPECT_EQ(value, 9);
  }
}

// Were the carriage return left in the line, "1\r" would not be an integer and the line holding
// nothing else would not count as blank. The reads give 1, 2 and 3 because both blank lines are
// skipped.
TEST(IntegerAnswer, CarriageReturnBelongsToTheLineEnd) {
  for (const Profile* profile : kProfiles) {
    Input input("1\r\n\r\n  \r\n2\r\n3 \r\n");
    std::int32_t value = kUnset;
    for (std::int32_t expected : {1, 2, 3}) {
      EXPECT_EQ(input.one_integer(*profile, value), kOk) << profile->name;
      EXPECT_EQ(value, expected) << profile->name;
    }
    EXPECT_EQ(input.one_integer(*profile, value), kEnd) << profile->name;
  }
}

// Collects the lines as copies, so the result does not depend on how long each view stays valid.
// The line number must equal the count of lines handed out, which also means that the calls
// finding no line must not advance it.
std::vector<std::string> all_lines(std::istream& in) {
  StreamLines lines(in);
  std::vector<std::string> got;
  std::string_view line;
  while (lines.next_line(line))
    got.emplace_back(line);
  EXPECT_FALSE(lines.next_line(line));  // and the lines stay ended
  EXPECT_EQ(lines.line_number(), static_cast<long>(got.size()));
  return got;
}

TEST(StandardInputLines, LineEnds) {
  using Lines = std::vector<std::string>;
  // The texts are `std::string` because one holds a zero byte; its length is given explicitly,
  // since building it from the bare literal would stop at that byte. A final line feed ends a line
  // and does not open another: "\n" is one empty line, while the empty text has none.
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"12", {"12"}},
      {"1\n2", {"1", "2"}},
      {"1\r\n2\r\n", {"1", "2"}},
      {"1\r\r\n", {"1\r"}},
      {"1\r2\n", {"1\r2"}},
      {"1\r", {"1\r"}},  // no line feed follows: the carriage return is a character
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {std::string(100000, 'x') + "\n2", {std::string(100000, 'x'), "2"}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(all_lines(in), c.lines) << c.text.substr(0, 20);
  }
}

// Long lines reach the reader in pieces: a line ending just before, at or after the end of a
// piece, and a carriage return that ends one piece while its line feed starts the next.
TEST(StandardInputLines, LinesThatSpanPieces) {
  // Taken from the reader itself, so the lengths below stay around the boundary if the piece size
  // changes. It has to be more than 2, because the shortest length is `piece - 2` and its last
  // character is overwritten below.
  constexpr std::size_t piece = StreamLines::kPieceBytes;
  // With "\r\n" as the end, the length `piece - 1` puts the carriage return at index `piece - 1`,
  // the last byte of the first piece, and the line feed at the start of the next. `2 * piece - 1`
  // does the same at the second boundary.
  const std::size_t lengths[] = {piece - 2, piece - 1, piece, piece + 1, 2 * piece - 1, 3 * piece};
  const struct {
    std::string_view end;
    std::string_view kept;  // what of `end` stays in the line
  } ends[] = {{"\n", ""}, {"\r\n", ""}, {"\r", "\r"}, {"", ""}};
  for (const std::size_t length : lengths) {
    for (const auto& end : ends) {
      std::string first(length, 'x');
      // A different last character makes pieces joined in the wrong order visible, which a line of
      // equal characters of the right length would not.
      first[length - 1] = 'y';
      std::string text = first + std::string(end.end);
      std::vector<std::string> expected{first + std::string(end.kept)};
      // A second line is added only after a line feed. After a lone carriage return or no end at
      // all, the "2" would simply continue the first line, and those cases are meant to stop at
      // the end of the input.
      if (end.end == "\n" || end.end == "\r\n") {
        text += "2\n";
        expected.emplace_back("2");
      }
      std::istringstream in(text);
      EXPECT_EQ(all_lines(in), expected) << length << " bytes, then " << end.end.size();
    }
  }
}

// A stream that hands out its text, then fails to read, like a file whose read fails.
class FailingBuffer : public std::streambuf {
 public:
  // The get area points into `text_`, so the text has to be in the member before `setg` runs and
  // must not change or move afterwards.
  explicit FailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  // Called once the characters of the get area are used up. The input functions of a stream catch
  // the exception and set `badbit`; they pass it on only if the stream's exception mask asks for
  // that.
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string text_;
};

// A read error ends the lines like the end of input; the line it cut off is not handed out.
TEST(StandardInputLines, AReadErrorEndsTheLines) {
  // "1" is complete before the error, but "2" has no line end yet when the read fails, so it is
  // dropped. With a normal end of input the same text gives both lines, as in the `LineEnds`
  // cases.
  FailingBuffer buffer("1\n2");
  std::istream in(&buffer);
  EXPECT_EQ(all_lines(in), std::vector<std::string>{"1"});
  // `next_line` returns false both for a read error and for the end of input; the state of the
  // stream is what tells them apart.
  EXPECT_TRUE(in.bad());
}

// A value text: one line, the characters after the option, filled with blanks.
TEST(ValueText, OneLineThenTheEndOfInput) {
  // A value text of blanks only reports the end of input, not a null value; a null value needs a
  // separator, as in the row with the comma.
  struct Case {
    std::string text;
    ReadStatus status;
    std::int32_t value;
  };
  // clang-format off
  const Case cases[] = {
      {"2" + std::string(27, ' '),         kOk,  2},
      {"15" + std::string(25, ' '),        kOk,  15},
      {std::string(28, ' '),               kEnd, kUnset},
      {"," + std::string(27, ' '),         kOk,  kUnset},
      {"2x" + std::string(26, ' '),        kNaN, kUnset},
      {"0*2" + std::string(25, ' '),       kZeroCount, kUnset},
  };
  // clang-format on
  for (const Profile* profile : kProfiles) {
    for (const Case& c : cases) {
      // The text supplies a single line, and the first read uses it up whether it succeeds or
      // fails. The second read must therefore find the end, even after "2x".
      TextLines text(c.text);
      std::int32_t value = kUnset;
      EXPECT_EQ(FreeFormRead(text, *profile).integer(value), c.status) << '"' << c.text << '"';
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
      EXPECT_EQ(FreeFormRead(text, *profile).integer(value), kEnd) << "second read";
    }
  }
}

// Records of "ages.dat": a position and an age.
struct PairCase {
  const char* input;
  ReadStatus status;
  std::int32_t first;
  std::int32_t second;
};

// Both values are checked whatever the status, because the first item may already be stored when
// the second one fails.
void expect_pair_reads(std::span<const PairCase> cases, const Profile& profile) {
  for (const PairCase& c : cases) {
    const PairRead read = read_pair(c.input, profile);
    const std::string where = std::string(profile.name) + ", input \"" + c.input + '"';
    EXPECT_EQ(read.status, c.status) << where;
    EXPECT_EQ(read.first, c.first) << where;
    EXPECT_EQ(read.second, c.second) << where;
  }
}

// A line end separates items like a blank, so a record may run over several lines. After a comma
// it adds nothing: "1,\n20" gives 1 and 20, whereas two commas in a row would make the second item
// null.
TEST(TwoIntegerRecord, SeparatorsAndLines) {
  // clang-format off
  const PairCase cases[] = {
      {"1 20\n",         kOk,   1,      20},
      {"1,20\n",         kOk,   1,      20},
      {"1 , 20\n",       kOk,   1,      20},
      {"1\t20\n",        kOk,   1,      20},
      {"1\n\n20\n",      kOk,   1,      20},  // the second item from a later line
      {"1,\n20\n",       kOk,   1,      20},  // a line end after a comma is no null value
      {"1 20 30 x\n",    kOk,   1,      20},
      {"1\r\n20\r\n",    kOk,   1,      20},
      {"1 20",           kOk,   1,      20},
  };
  // clang-format on
  for (const Profile* profile : kProfiles)
    expect_pair_reads(cases, *profile);
}

// In "1,,20" the null value between the commas is the second item, so the 20 would be a third and
// is not read. A slash ends the record at once: "1/2" keeps 1 and leaves the second variable
// alone.
TEST(TwoIntegerRecord, NullValuesAndSlash) {
  // clang-format off
  const PairCase cases[] = {
      {",20\n",          kOk,   kUnset, 20},
      {" , 20\n",        kOk,   kUnset, 20},
      {"1,,20\n",        kOk,   1,      kUnset},
      {"1 ,, 20\n",      kOk,   1,      kUnset},
      {",,\n",           kOk,   kUnset, kUnset},
      {"1/\n",           kOk,   1,      kUnset},
      {"1/2\n",          kOk,   1,      kUnset},
      {"1 / 2\n",        kOk,   1,      kUnset},
      {"/ 5 6\n",        kOk,   kUnset, kUnset},
      {",/ 6\n",         kOk,   kUnset, kUnset},
  };
  // clang-format on
  for (const Profile* profile : kProfiles)
    expect_pair_reads(cases, *profile);
}

// Copies fill the items in order, and a repetition without a value repeats the null value: "1*,20"
// skips the first variable and stores 20 in the second. In "1 0*5" the 1 is already stored when
// the count of 0 fails.
TEST(TwoIntegerRecord, Repetitions) {
  // clang-format off
  const PairCase cases[] = {
      {"2*7\n",          kOk,        7,      7},
      {"3*9\n",          kOk,        9,      9},
      {"2*\n",           kOk,        kUnset, kUnset},
      {"1*,20\n",        kOk,        kUnset, 20},
      {"1 2*5\n",        kOk,        1,      5},
      {"1*4 6\n",        kOk,        4,      6},
      {"1 0*5\n",        kZeroCount, 1,      kUnset},
  };
  // clang-format on
  for (const Profile* profile : kProfiles)
    expect_pair_reads(cases, *profile);
}

// Nothing is rolled back. "1" followed by the end of input reports the end although the first
// variable already holds 1, so a caller must look at the status before it uses either value.
TEST(TwoIntegerRecord, FailingItemKeepsItsValueAndThoseBeforeKeepTheirs) {
  // clang-format off
  const PairCase cases[] = {
      {"5 x\n",          kNaN,   5,      kUnset},
      {"x 5\n",          kNaN,   kUnset, kUnset},
      {"1 2.5\n",        kNaN,   1,      kUnset},
      {"1 2147483648\n", kRange, 1,      kUnset},
      {"1\n",            kEnd,   1,      kUnset},
      {"1",              kEnd,   1,      kUnset},
      {"",               kEnd,   kUnset, kUnset},
  };
  // clang-format on
  for (const Profile* profile : kProfiles)
    expect_pair_reads(cases, *profile);
}

TEST(TwoIntegerRecord, SemicolonSeparatesOnlyOnWindows) {
  // clang-format off
  const PairCase on_windows[] = {
      {"1;20\n",         kOk,   1,      20},
      {"1 ; 20\n",       kOk,   1,      20},
      {";20\n",          kOk,   kUnset, 20},
      {"1;;20\n",        kOk,   1,      kUnset},
  };
  // Where the failure falls depends on the blank. "1;20" is one item, so the first read fails and
  // nothing is stored; in "1 ;20" the blank ends the first item, and only ";20" fails.
  const PairCase on_linux[] = {
      {"1;20\n",         kNaN,  kUnset, kUnset},
      {"1 ;20\n",        kNaN,  1,      kUnset},
  };
  // clang-format on
  expect_pair_reads(on_windows, windows_profile());
  expect_pair_reads(on_linux, linux_profile());
}

// "3*9" offers three copies and the record takes two. The third must not become the first value of
// the next record, which has to be 5 and not 9.
TEST(TwoIntegerRecord, CopiesBeyondTheReadAreDroppedWithTheLine) {
  for (const Profile* profile : kProfiles) {
    Input input("3*9\n5 6\n");
    std::int32_t first = kUnset;
    std::int32_t second = kUnset;
    EXPECT_EQ(input.two_integers(*profile, first, second), kOk);
    EXPECT_EQ(first, 9);
    EXPECT_EQ(second, 9);
    EXPECT_EQ(input.two_integers(*profile, first, second), kOk);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 6);
  }
}

// Doubles: the knots.

struct RealCase {
  const char* text;
  double value;
};

// Gives the bare item to the conversion, so these texts carry no line end or separators. As the
// comparison is by bits, a NaN does not belong in such a table; those are tested with
// `std::isnan`.
void expect_parsed(std::span<const RealCase> cases, bool extended_words) {
  for (const RealCase& c : cases) {
    double value = kUnsetReal;
    EXPECT_EQ(parse_double(c.text, extended_words, value), kOk) << c.text;
    EXPECT_EQ(bits(value), bits(c.value))
        << c.text << " gave " << std::hexfloat << value << ", not " << c.value;
  }
}

// The exponent letter may be e, d or q in either case, or be left out when the exponent has a
// sign: "1.5+3" is 1.5 times 10^3, or 1500. These forms must read the same with and without the
// extended words.
TEST(DoubleItem, MantissaAndExponentForms) {
  // clang-format off
  const RealCase cases[] = {
      {"1.5d0",     0x1.8p+0},
      {"1.5D0",     0x1.8p+0},
      {"1.5e+01",   15.0},
      {"1.5E3",     1500.0},
      {"1.5d-2",    0x1.eb851eb851eb8p-7},  // 0.015
      {"2q0",       2.0},
      {"2Q1",       20.0},
      {".5",        0.5},
      {"5.",        5.0},
      {"0.5",       0.5},
      {"15",        15.0},
      {"-2.5",      -2.5},
      {"+.5e1",     5.0},
      {"1.5+3",     1500.0},
      {"1.5-3",     0x1.89374bc6a7efap-10},  // 0.0015
      {"-1.5e-0",   -1.5},
      {"-inf",      -kInfinity},
      {"INF",       kInfinity},
      {"+iNf",      kInfinity},
  };
  // clang-format on
  expect_parsed(cases, false);
  expect_parsed(cases, true);
}

// Above 2^53 neighbouring doubles are 2 apart, so 2^53 + 1 lies halfway and goes to the even 2^53,
// and 2^53 + 3 goes up to 2^53 + 4. One more digit far behind the point breaks the first tie and
// gives 2^53 + 2, so late digits cannot be dropped. Underflow, as in "1e-400", is a successful
// read of +0.
TEST(DoubleItem, NearestDoubleToTheDecimal) {
  // clang-format off
  const RealCase cases[] = {
      {"0.1",                              0x1.999999999999ap-4},
      {"0.3",                              0x1.3333333333333p-2},
      {"3.14159265358979323846",           0x1.921fb54442d18p+1},
      {"1e23",                             0x1.52d02c7e14af6p+76},
      {"123456789012345678901234567890",   0x1.8ee90ff6c373ep+96},
      {"9007199254740993",                 0x1p+53},                 // tie, to even
      {"9007199254740995",                 0x1.0000000000002p+53},   // tie, to even
      {"9007199254740993.0000000001",      0x1.0000000000001p+53},   // just above the tie
      {"0.000000000000000000000000000001e30",  1.0},
      {"2.2250738585072014e-308",          0x1p-1022},
      {"1.7976931348623157e308",           0x1.fffffffffffffp+1023},
      {"1e-400",                           0.0},
  };
  // clang-format on
  expect_parsed(cases, false);
}

// Short numbers take a quicker way to their double; both ways must give the nearest double.
// The general conversion of the standard library is the reference, on numbers around the edge
// of the quick way: 15 and 16 digits, powers of ten up to 10^22 and beyond.
TEST(DoubleItem, ShortNumbersConvertToTheNearestDoubleToo) {
  // The fixed seed makes the generator give the same sequence in each run, so a text that fails
  // can be reproduced.
  std::mt19937_64 random(20261229);
  for (int n = 0; n < 200000; ++n) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string mantissa;
    for (int i = 0; i < digits; ++i)
      mantissa += static_cast<char>('0' + random() % 10);
    // The point may fall before the first digit or after the last, giving forms such as ".52" and
    // "52.", but at least one digit is always present.
    const auto point = static_cast<std::size_t>(random() % (mantissa.size() + 1));
    std::string text = mantissa.substr(0, point) + "." + mantissa.substr(point);
    // Exponents run from -30 to 30. With at most 17 digits the nonzero values stay between about
    // 1e-47 and 1e47, far from overflow and underflow, where `from_chars` would leave `expected`
    // unchanged.
    if (random() % 2 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    if (random() % 4 == 0) text = "-" + text;
    double expected = 0;
    // The sign is taken off and applied to the result afterwards, so a negative text of zeros
    // expects -0.0, which the comparison by bits tells from +0. The view points into `text`, which
    // must not change until the conversion is done.
    const std::string_view plain = text[0] == '-' ? std::string_view(text).substr(1) : text;
    std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    if (text[0] == '-') expected = -expected;
    double value = kUnsetReal;
    ASSERT_EQ(parse_double(text, false, value), kOk) << text;
    ASSERT_EQ(bits(value), bits(expected)) << text;
  }
}

// Only the class of the value is checked, leaving the sign and payload bits of the NaN open. These
// short words are accepted without the extended words too.
TEST(DoubleItem, NotANumberWords) {
  for (const char* text : {"nan", "NaN", "-nan", "+NAN"}) {
    for (bool extended : {false, true}) {
      double value = kUnsetReal;
      EXPECT_EQ(parse_double(text, extended, value), kOk) << text;
      EXPECT_TRUE(std::isnan(value)) << text;
    }
  }
}

// These go through `read_real`, so they also show that the profile chooses the extended words:
// "infinity" reads on Windows, while on Linux, where "inf" alone is accepted, it fails and leaves
// the variable as it was.
TEST(DoubleItem, WindowsWordsForInfinityAndNotANumber) {
  struct Case {
    const char* text;
    double value;  // a NaN stands for any NaN
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  const Case cases[] = {
      {"infinity",   kInfinity},
      {"INFINITY",   kInfinity},
      {"-Infinity",  -kInfinity},
      {"nan(abc)",   nan},
      {"NaN(123)",   nan},
  };
  // clang-format on
  for (const Case& c : cases) {
    const RealRead windows = read_real(std::string(c.text) + "\n", windows_profile());
    EXPECT_EQ(windows.status, kOk) << c.text;
    // A NaN compares unequal even to itself, so those rows need a test of their own.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(windows.value)) << c.text;
    } else {
      EXPECT_EQ(windows.value, c.value) << c.text;
    }
    const RealRead linux_read = read_real(std::string(c.text) + "\n", linux_profile());
    EXPECT_EQ(linux_read.status, kNaN) << c.text;
    EXPECT_EQ(bits(linux_read.value), bits(kUnsetReal)) << c.text;
  }
}

// No item is shortened to the part that would read: "1.5x" is not 1.5, and "inf5" is not infinity.
// An exponent needs digits after its letter or sign and a mantissa before it, which rules out
// "1e", "1+" and "e5".
TEST(DoubleItem, ItemsThatAreNoDouble) {
  for (const char* text : {"1.5.0", "1e", "1e+", "1d-", "1.5x", "x", "1..5", "e5", "d0", "infinit",
                           "nanx", "inf5", "1.5e3.0", "--1", "1+", "1.5e+-3"}) {
    for (bool extended : {false, true}) {
      double value = kUnsetReal;
      EXPECT_EQ(parse_double(text, extended, value), kNaN) << text;
      EXPECT_EQ(bits(value), bits(kUnsetReal)) << text;
    }
  }
}

// The count passes only ask whether an item reads as a double; the answer must be that of the
// read that works out the value.
TEST(DoubleItem, ReadsAsDoubleAgreesWithTheConversion) {
  for (const char* text :
       {"1.5.0",   "1e",   "1e+", "1.5x",  "x",        "1..5",      "e5",       "infinit", "nanx",
        "inf5",    "--1",  "1+",  "1.5d0", ".5",       "5.",        "15",       "-2.5",    "1.5+3",
        "2q0",     "-inf", "INF", "nan",   "infinity", "-Infinity", "nan(0x1)", "nan()",   "1e999",
        "-1e-999", ".",    "+",   "-",     "0",        "+.5e1"}) {
    // Only agreement is demanded, not a particular answer, so items such as "1e999" or "." can
    // stand in the list without a verdict. If one function accepts a new form, the other has to
    // follow.
    for (bool extended : {false, true}) {
      double value = kUnsetReal;
      EXPECT_EQ(reads_as_double(text, extended), parse_double(text, extended, value) == kOk)
          << text << (extended ? " (extended words)" : "");
    }
  }
}

// The same line rules hold for doubles as for integers: blank lines are skipped, text after the
// item is ignored, and "2*1.5" gives its first copy. A comma or slash succeeds and keeps the old
// value.
TEST(KnotRecord, ReadsLikeTheFileLine) {
  struct Case {
    const char* input;
    ReadStatus status;
    double value;
  };
  // clang-format off
  const Case cases[] = {
      {"1.5d0\n",         kOk,  1.5},
      {"1.5e+01\n",       kOk,  15.0},
      {"  .5 knot\n",     kOk,  0.5},
      {"15\n",            kOk,  15.0},
      {"-inf\n",          kOk,  -kInfinity},
      {"\n\t\n20.25",     kOk,  20.25},
      {"2*1.5\n",         kOk,  1.5},
      {"1.5\r\n",         kOk,  1.5},
      {",\n",             kOk,  kUnsetReal},
      {"/\n",             kOk,  kUnsetReal},
      {"1.5.0\n",         kNaN, kUnsetReal},
      {"1e\n",            kNaN, kUnsetReal},
      {"0*1.5\n",         kZeroCount, kUnsetReal},
      {"",                kEnd, kUnsetReal},
  };
  // clang-format on
  for (const Profile* profile : kProfiles) {
    for (const Case& c : cases) {
      const RealRead read = read_real(c.input, *profile);
      EXPECT_EQ(read.status, c.status) << profile->name << ", input \"" << c.input << '"';
      EXPECT_EQ(bits(read.value), bits(c.value)) << profile->name << ", input \"" << c.input << '"';
    }
  }
}

// ";2.5" differs most between the profiles. On Windows the semicolon ends a null value, so the
// read succeeds without reaching 2.5; on Linux the whole text is one item that is not a number.
TEST(KnotRecord, WindowsOnlyForms) {
  struct Case {
    const char* input;
    ReadStatus windows_status;
    double windows_value;
    ReadStatus linux_status;
    double linux_value;
  };
  // clang-format off
  const Case cases[] = {
      {"1.5;\n",      kOk,  1.5,         kNaN, kUnsetReal},
      {";2.5\n",      kOk,  kUnsetReal,  kNaN, kUnsetReal},
  };
  // clang-format on
  for (const Case& c : cases) {
    const RealRead windows = read_real(c.input, windows_profile());
    EXPECT_EQ(windows.status, c.windows_status) << c.input;
    EXPECT_EQ(bits(windows.value), bits(c.windows_value)) << c.input;
    const RealRead linux_read = read_real(c.input, linux_profile());
    EXPECT_EQ(linux_read.status, c.linux_status) << c.input;
    EXPECT_EQ(bits(linux_read.value), bits(c.linux_value)) << c.input;
  }
}

// Beyond the range of doubles, and without any digit: what the Windows program does.
TEST(KnotRecord, WindowsOverflowToInfinityAndItemsWithoutDigits) {
  struct Case {
    const char* input;
    ReadStatus status;
    double value;
  };
  // clang-format off
  const Case cases[] = {
      {"1e999\n",     kOk,  kInfinity},
      {"-1e999\n",    kOk,  -kInfinity},
      {"1.8e308\n",   kOk,  kInfinity},
      {".\n",         kNaN, kUnsetReal},
      {"+\n",         kNaN, kUnsetReal},
      {"-.\n",        kNaN, kUnsetReal},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Overflow counts as a successful read here: 1.8e308 lies just above the largest double, about
    // 1.7977e308, and gives infinity. A caller that needs finite numbers cannot rely on the status
    // alone.
    const RealRead read = read_real(c.input, windows_profile());
    EXPECT_EQ(read.status, c.status) << c.input;
    EXPECT_EQ(bits(read.value), bits(c.value)) << c.input;
  }
}

}  // namespace
}  // namespace veltrano
