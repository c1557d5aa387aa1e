// Fixed-layout records: record layouts laid out column by column, and writes into a text.
#include "record_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profile.h"
#include "record_items.h"

namespace veltrano {
namespace {

// Turns layout texts and items into lines and compares them character for character, then checks
// numbers written over part of a text. The layout checks pass through fixed_record, which parses
// the layout and appends the record to an empty string under one profile's line end and
// negative-zero rule. Tests that loop over this array expect the same columns on both platforms;
// the others name the profile whose bytes they spell out. The last test joins both halves: a count
// written into a layout text must give a layout that parses and takes that many values.
const Profile* const kProfiles[] = {&linux_profile(), &windows_profile()};

// The lines that `layout` makes of `items`, each with its line end.
std::string fixed_record(std::string_view layout, std::span<const Item> items,
                         const Profile& profile) {
  const auto parsed = RecordLayout::parse(layout);
  EXPECT_TRUE(parsed.has_value()) << "layout " << layout;
  // EXPECT_TRUE records a failure but does not return, so without this exit the next lines would
  // dereference an empty optional. The text returned matches no expected line.
  if (!parsed) return "<no layout>";
  std::string out;
  EXPECT_TRUE(
      append_fixed_record(out, *parsed, items, profile.signed_negative_zero, profile.line_end))
      << "layout " << layout;
  return out;
}

// A braced list does not convert to a span by itself, so this overload makes one over the list's
// own array. That array lives until the end of the caller's full expression, long enough because
// the result is a string of its own.
std::string fixed_record(std::string_view layout, std::initializer_list<Item> items,
                         const Profile& profile) {
  return fixed_record(layout, std::span<const Item>(items.begin(), items.size()), profile);
}

std::string with_line_end(std::string_view line, const Profile& profile) {
  return std::string(line) + std::string(profile.line_end);
}

TEST(FixedRecord, LineEndOfEachPlatform) {
  EXPECT_EQ(fixed_record("(a)", {"text"}, linux_profile()), "text\n");
  EXPECT_EQ(fixed_record("(a)", {"text"}, windows_profile()), "text\r\n");
}

// Columns count from 1: in "(a,t10,a)" the item "-v" fills columns 1 and 2, blanks run to column 9
// and the next text starts in column 10. `line` carries no line end, as that depends on the
// profile.
struct LayoutCase {
  const char* layout;
  std::vector<Item> items;
  std::string_view line;
};

// The program's layouts (a literal double-quote is one character of its layout).
TEST(FixedRecord, LayoutsOfTheProgram) {
  // clang-format off
  const LayoutCase cases[] = {
      {"(a,t10,a)",               {"-v", "verbose screen output"},
       "-v       verbose screen output"},
      {"(a,t10,a)",               {"-eqx", "for x=1,2,... : uniform spline with x knots"},
       "-eqx     for x=1,2,... : uniform spline with x knots"},
      {"(1x,a,t30,1h=,i12)",      {"Degree of spline", 3},
       " Degree of spline            =           3"},
      {"(1x,a,t30,1h=,i12,1x,a)", {"Uniform spline with", 7, "knots"},
       " Uniform spline with         =           7 knots"},
      {"(a,t30,1h=,i8)",          {"No. of ages", 41},
       "No. of ages                  =      41"},
      {"(a,t30,1h=,2i8)",         {"Age range", 20, 60},
       "Age range                    =      20      60"},
      {"(a,t30,1h=,i8)",          {"No. of ages", 123456789},
       "No. of ages                  =********"},
      {"(a)",                     {"  two leading and trailing blanks  "},
       "  two leading and trailing blanks  "},
      {"(a,1h\",a,1h\",a)",       {"File ", "knots", " does not exist !"},
       "File \"knots\" does not exist !"},
      // The closing double-quote is a literal after the last item, and the blank that ends
      // the file name stands inside the quotes.
      {"(1x,a,1h\",a,1h\")",      {"output file               : ", "veltran_Q04.dat "},
       " output file               : \"veltran_Q04.dat \""},
  };
  // clang-format on
  for (const LayoutCase& c : cases) {
    // The cases hold only texts and whole numbers, so the two profiles may differ in nothing but
    // the line end.
    for (const Profile* profile : kProfiles) {
      EXPECT_EQ(fixed_record(c.layout, c.items, *profile), with_line_end(c.line, *profile))
          << profile->name << ", layout " << c.layout;
    }
  }
}

TEST(OutputFileLine, NegativeZeroKeepsItsSignOnlyOnWindows) {
  const double values[] = {1.0, 0.0, -0.0};
  // A span is one Item but feeds one field per element: three doubles use up 3f12.8, and the 0
  // after them lands in i8.
  const Item items[] = {std::span<const double>(values), 0};
  EXPECT_EQ(fixed_record("( 3f12.8,i8)", items, windows_profile()),
            "  1.00000000  0.00000000 -0.00000000       0\r\n");
  EXPECT_EQ(fixed_record("( 3f12.8,i8)", items, linux_profile()),
            "  1.00000000  0.00000000  0.00000000       0\n");
}

TEST(OutputFileLine, QuadraticBasisOfFourFunctions) {
  // These values are exact binary fractions, so eight decimals show them without rounding and the
  // expected digits hold on either platform.
  const double at_20[] = {0.5, 0.5, 0.0, 0.0};
  const double at_30[] = {0.125, 0.75, 0.125, 0.0};
  const Item line_20[] = {std::span<const double>(at_20), 20};
  const Item line_30[] = {std::span<const double>(at_30), 30};
  for (const Profile* profile : kProfiles) {
    EXPECT_EQ(fixed_record("( 4f12.8,i8)", line_20, *profile),
              with_line_end("  0.50000000  0.50000000  0.00000000  0.00000000      20", *profile));
    EXPECT_EQ(fixed_record("( 4f12.8,i8)", line_30, *profile),
              with_line_end("  0.12500000  0.75000000  0.12500000  0.00000000      30", *profile));
  }
}

// Each of the 99 values takes 12 characters and the age 8, so 99 * 12 + 8 = 1196. The size is
// asserted on the expected text first, to catch a slip in building it before the comparison.
TEST(OutputFileLine, NinetyNineValuesMakeOneLineOf1196Characters) {
  const std::vector<double> values(99, 0.25);
  const Item items[] = {std::span<const double>(values), 42};
  std::string expected;
  for (int k = 0; k < 99; ++k)
    expected += "  0.25000000";
  expected += "      42";
  ASSERT_EQ(expected.size(), 1196u);
  for (const Profile* profile : kProfiles) {
    EXPECT_EQ(fixed_record("(99f12.8,i8)", items, *profile), with_line_end(expected, *profile));
  }
}

TEST(OutputFileLine, FieldsTooNarrowForTheirNumbers) {
  const double values[] = {999.5, 1000.0};
  const Item items[] = {std::span<const double>(values), 123456789};
  EXPECT_EQ(fixed_record("( 2f12.8,i8)", items, linux_profile()),
            "999.50000000********************\n");
}

// The blank matters because an i2 field writes the count 5 as " 5", which puts "( 5f12.8,i8)" into
// the layout text.
TEST(RecordLayout, BlankBeforeASingleDigitCountIsPassedOver) {
  const double values[] = {0.0, 0.125, 0.25, 0.5, 1.0};
  const Item items[] = {std::span<const double>(values), 60};
  for (const Profile* profile : kProfiles) {
    const std::string expected = with_line_end(
        "  0.00000000  0.12500000  0.25000000  0.50000000  1.00000000      60", *profile);
    EXPECT_EQ(fixed_record("( 5f12.8,i8)", items, *profile), expected);
    EXPECT_EQ(fixed_record("(5f12.8,i8)", items, *profile), expected);
  }
}

TEST(RecordLayout, LettersInEitherCase) {
  struct Case {
    const char* lower;
    const char* other;
    std::vector<Item> items;
  };
  const Case cases[] = {
      {"(a,t30,1h=,2i8)", "(A,T30,1H=,2I8)", {"Age range", 20, 60}},
      {"(1x,a,t30,1h=,i12)", "(1X,a,T30,1h=,I12)", {"Degree of spline", 3}},
  };
  // Comparing the two spellings is enough here, since LayoutsOfTheProgram fixes the exact lines of
  // both lower-case layouts.
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_record(c.other, c.items, linux_profile()),
              fixed_record(c.lower, c.items, linux_profile()))
        << c.other;
  }
  const double values[] = {0.5, 1.0};
  const Item items[] = {std::span<const double>(values), 7};
  EXPECT_EQ(fixed_record("( 2F12.8,I8)", items, linux_profile()),
            "  0.50000000  1.00000000       7\n");
}

TEST(RecordLayout, LiteralAfterTheLastItemIsStillWritten) {
  EXPECT_EQ(fixed_record("(i2,1h;)", {5}, linux_profile()), " 5;\n");
  EXPECT_EQ(fixed_record("(1h<,a,1h>)", {"x"}, windows_profile()), "<x>\r\n");
}

// With "(a,1h=,i3)" and the items x, 1, y, the first pass gives "x=  1". The second writes y and
// the literal "=", then stops at i3, which has no item left.
TEST(RecordLayout, ItemsBeyondTheLayoutStartItAgainOnANewLine) {
  for (const Profile* profile : kProfiles) {
    const std::string_view end = profile->line_end;
    EXPECT_EQ(fixed_record("(i8)", {1, 22, -333}, *profile), "       1" + std::string(end) +
                                                                 "      22" + std::string(end) +
                                                                 "    -333" + std::string(end));
    EXPECT_EQ(fixed_record("(1h<,a,1h=,i3,1h>)", {"x", 1, "y", 22}, *profile),
              "<x=  1>" + std::string(end) + "<y= 22>" + std::string(end));
  }
  // The second line ends where the items run out, before the next item of the layout.
  EXPECT_EQ(fixed_record("(a,1h=,i3)", {"x", 1, "y"}, linux_profile()), "x=  1\ny=\n");
}

TEST(RecordLayout, TextsThatAreNoLayout) {
  // In order: nothing at all, no opening parenthesis, no closing one, and a letter that is no edit
  // descriptor.
  for (const char* text : {"", "a,i8", "(a,i8", "(q)"}) {
    EXPECT_FALSE(RecordLayout::parse(text).has_value()) << '"' << text << '"';
  }
}

TEST(WriteIntoText, ReplacesOnlyItsRange) {
  // The cases below hold references to these two layouts, so both must stay alive until the loop
  // ends.
  const auto i1 = RecordLayout::of("(i1)");
  const auto i2 = RecordLayout::of("(i2)");
  struct Case {
    const RecordLayout& layout;
    std::size_t first;
    std::int32_t value;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {i1, 10,    5,  "veltran_X05.dat "},
      {i1, 10,    0,  "veltran_X00.dat "},
      {i1, 10,   10,  "veltran_X0*.dat "},
      {i1, 10,   -1,  "veltran_X0*.dat "},
      {i2,  9,   12,  "veltran_X12.dat "},
      {i2,  9,   99,  "veltran_X99.dat "},
      {i2,  9,    7,  "veltran_X 7.dat "},
      {i2,  9,   -9,  "veltran_X-9.dat "},
      {i2,  9,  100,  "veltran_X**.dat "},
      {i2,  9,  -10,  "veltran_X**.dat "},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Offsets count from 0: the two digits stand at 9 and 10, so i1 at 10 replaces the second and
    // i2 at 9 replaces both. The sign needs room too: -9 fits i2, while -10 and 100 become "**". A
    // short number is padded with a blank, not a zero, so 7 gives "X 7". The name is made anew for
    // each case because the write changes it in place.
    std::string name = "veltran_X00.dat ";
    write_into_text(name, c.first, c.layout, c.value);
    EXPECT_EQ(name, c.expected) << "value " << c.value;
  }
}

TEST(WriteIntoText, CountOfTheOutputFileLayout) {
  struct Case {
    std::int32_t count;
    const char* expected;
  };
  const Case cases[] = {{2, "( 2f12.8,i8)"}, {5, "( 5f12.8,i8)"}, {12, "(12f12.8,i8)"}};
  for (const Case& c : cases) {
    // The "00" holds two places for the count, starting at offset 1 behind the parenthesis. The
    // text must keep its length, so 2 becomes " 2" and 12 fills both places.
    std::string fmt = "(00f12.8,i8)";
    write_into_text(fmt, 1, RecordLayout::of("(i2)"), c.count);
    EXPECT_EQ(fmt, c.expected);
  }
  // The layout so made lays out its count of values.
  std::string fmt = "(00f12.8,i8)";
  write_into_text(fmt, 1, RecordLayout::of("(i2)"), 2);
  const double values[] = {1.0, 0.0};
  const Item items[] = {std::span<const double>(values), 5};
  EXPECT_EQ(fixed_record(fmt, items, linux_profile()), "  1.00000000  0.00000000       5\n");
}

}  // namespace
}  // namespace veltrano
