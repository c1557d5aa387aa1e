// List records of both styles, and the console that writes records as lines.
#include "records.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "profile.h"
#include "record_items.h"
#include "record_layout.h"
#include "run_end.h"

namespace veltrano {
namespace {

// Checks records whose columns follow from the items alone, in a padded and a compact style, and
// then the Console that sends such records and fixed layouts to a stream. The record checks
// compare the text of append_list_record, which has no line end; the Console adds that from its
// profile. Stream failures are provoked with a stream already marked bad and with two stream
// buffers that fail at different moments, and fault_of turns the resulting Fault into a value that
// can be compared.
std::string list_record(std::span<const Item> items, ListStyle style) {
  std::string out;
  append_list_record(out, items, style);
  return out;
}

struct ListCase {
  std::vector<Item> items;
  std::string_view padded;   // Windows
  std::string_view compact;  // Linux
};

void expect_list_records(std::span<const ListCase> cases) {
  for (const ListCase& c : cases) {
    EXPECT_EQ(list_record(c.items, ListStyle::kPaddedFields), c.padded);
    EXPECT_EQ(list_record(c.items, ListStyle::kCompact), c.compact);
  }
}

// The widths can be checked by hand. The leading blank and the 28 characters of the first text
// make 29; a whole number then adds 12 in the padded style, 41 in all, but only a blank and its
// two digits in the compact one, 32 in all.
TEST(ListRecord, LinesOfTheProgram) {
  const ListCase cases[] = {
      // The number of ages in the closing report: 41 and 32 characters.
      {{"number of ages            = ", 41},
       " number of ages            =           41",
       " number of ages            =  41"},
      // The echo of the second knot: 43 and 25 characters.
      {{"knot", 2, 10.0},
       " knot           2   10.000000000000000     ",
       " knot 2 10.00000000000000"},
      // Missing ages file: three texts joined, the second with its 12 trailing blanks.
      {{"File", "ages.dat            ", "does not exist !"},
       " Fileages.dat            does not exist !",
       " Fileages.dat            does not exist !"},
      // A text alone that ends in a blank keeps it.
      {{"Usage : "}, " Usage : ", " Usage : "},
  };
  expect_list_records(cases);
}

TEST(ListRecord, ExtendedKnotVectorInOneLine) {
  // A padded double takes 26 characters, so the line has 1 + 27 + 7 * 26 = 210. Compact widths
  // vary with the value: 28 for the start, 19 for -20, 22 for the zero in exponent form and 18 for
  // each of the other five, 159 in all.
  const double tvec[] = {-20.0, 0.0, 20.0, 40.0, 60.0, 80.0, 100.0};
  const Item items[] = {"(Extended) Vector of knots ", std::span<const double>(tvec)};
  const std::string padded = list_record(items, ListStyle::kPaddedFields);
  const std::string compact = list_record(items, ListStyle::kCompact);
  EXPECT_EQ(padded,
            " (Extended) Vector of knots   -20.000000000000000        0.0000000000000000      "
            "  20.000000000000000        40.000000000000000        60.000000000000000        "
            "80.000000000000000        100.00000000000000     ");
  EXPECT_EQ(padded.size(), 210u);
  EXPECT_EQ(compact,
            " (Extended) Vector of knots  -20.00000000000000 0.000000000000000E+00 "
            "20.00000000000000 40.00000000000000 60.00000000000000 80.00000000000000 "
            "100.0000000000000");
  EXPECT_EQ(compact.size(), 159u);
}

TEST(ListRecord, ArrayOfDoublesIsOneItemPerElement) {
  const double values[] = {1.0, -0.0};
  const ListCase cases[] = {
      {{"v", std::span<const double>(values), 3},
       " v   1.0000000000000000       -0.0000000000000000                3",
       " v 1.000000000000000 0.000000000000000E+00 3"},
  };
  expect_list_records(cases);
}

// Two texts in a row are joined with nothing between them, while a number next to anything gets a
// blank. At the start of a record that blank is also the leading one, so {1, 2} gives " 1 2" and
// not two blanks first.
TEST(ListRecord, SeparatorsBetweenItems) {
  const ListCase cases[] = {
      {{"ab", "cd"}, " abcd", " abcd"},
      {{"a ", " b"}, " a  b", " a  b"},
      {{1, 2}, "           1           2", " 1 2"},
      {{"a", 1, "b"}, " a           1 b", " a 1 b"},
      // A number after a text ending in a blank still gets its own blank.
      {{" ... range                  ", 20, 60},
       "  ... range                            20          60",
       "  ... range                   20 60"},
      {{"x", 1, "y  "}, " x           1 y  ", " x 1 y  "},
      {{0.5, "z"}, "  0.50000000000000000      z", " 0.5000000000000000 z"},
  };
  expect_list_records(cases);
}

// The smallest 32-bit number has 11 characters, which fills the padded field and leaves just the
// separating blank, so both styles agree on it.
TEST(ListRecord, ZerosOfEachStyle) {
  const ListCase cases[] = {
      {{"n", 0}, " n           0", " n 0"},
      {{"x", 0.0}, " x   0.0000000000000000     ", " x 0.000000000000000E+00"},
      {{"x", -0.0}, " x  -0.0000000000000000     ", " x 0.000000000000000E+00"},
      {{"n", std::numeric_limits<std::int32_t>::min()}, " n -2147483648", " n -2147483648"},
  };
  expect_list_records(cases);
}

// A stream buffer that takes nothing.
class RefusingBuffer : public std::streambuf {
 protected:
  // Without a buffer area each single character comes here, and end-of-file tells the stream that
  // it was not taken.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// A stream buffer that takes characters but fails to hand them on.
class FailingSyncBuffer : public std::stringbuf {
 protected:
  // Writes succeed into the string, so the failure shows only when the stream is flushed.
  int sync() override { return -1; }
};

// Gives nullopt when nothing was thrown, so a missing fault fails the comparison instead of
// passing unnoticed. An exception of another type is not caught and fails the test by itself.
template <typename Write>
std::optional<FaultKind> fault_of(Write write) {
  try {
    write();
  } catch (const Fault& fault) {
    return fault.kind;
  }
  return std::nullopt;
}

TEST(Console, LinesEndWithTheLineEndOfTheProfile) {
  const RecordLayout layout = RecordLayout::of("(a,t30,1h=,i8)");
  struct Case {
    const Profile& profile;
    std::string_view expected;
  };
  const Case cases[] = {
      {linux_profile(),
       " number of ages            =  41\nNo. of ages                  =      41\n"},
      {windows_profile(),
       " number of ages            =           41\r\nNo. of ages                  =      41\r\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    Console console(out, c.profile);
    console.list({"number of ages            = ", 41});
    console.fixed(layout, {"No. of ages", 41});
    // Flushing before the text is read keeps the check independent of when the Console hands its
    // lines on.
    console.flush();
    EXPECT_EQ(out.str(), c.expected) << c.profile.name;
  }
}

TEST(Console, LineThatCannotBeWrittenIsTheStandardOutputFault) {
  const RecordLayout layout = RecordLayout::of("(a)");
  for (const Profile* profile : {&linux_profile(), &windows_profile()}) {
    std::ostringstream closed;
    closed.setstate(std::ios::badbit);
    Console on_closed(closed, *profile);
    EXPECT_EQ(fault_of([&] { on_closed.list({"line"}); }), FaultKind::kStandardOutput);

    // The buffer is declared before the stream and the Console that use it, so it is destroyed
    // after them.
    RefusingBuffer refusing;
    std::ostream full(&refusing);
    Console on_full(full, *profile);
    EXPECT_EQ(fault_of([&] { on_full.list({"number", 1}); }), FaultKind::kStandardOutput);
    EXPECT_EQ(fault_of([&] { on_full.fixed(layout, {"line"}); }), FaultKind::kStandardOutput);

    FailingSyncBuffer failing_sync;
    std::ostream unflushable(&failing_sync);
    Console on_unflushable(unflushable, *profile);
    // Both calls share one lambda because the line itself may be accepted and the fault come only
    // with the flush.
    EXPECT_EQ(fault_of([&] {
                on_unflushable.list({"line"});
                on_unflushable.flush();
              }),
              FaultKind::kStandardOutput);
  }
}

}  // namespace
}  // namespace veltrano
