// The number forms of list records (both styles) and the fixed-width fields "Fw.d" and "Iw".
#include "number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace veltrano {
namespace {

constexpr char kUntouched = '#';
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kDoubleMax = std::numeric_limits<double>::max();
constexpr double kDoubleMinNormal = std::numeric_limits<double>::min();

struct DoubleCase {
  double value;
  const char* expected;
};

std::string list_double(double value, ListStyle style) {
  char buffer[kListNumberCapacity];
  char* end = write_list_double(buffer, value, style);
  return std::string(buffer, end);
}

std::string list_integer(std::int32_t value, ListStyle style) {
  char buffer[kListNumberCapacity];
  char* end = write_list_integer(buffer, value, style);
  return std::string(buffer, end);
}

// The field as written, with anything the writer put beyond its width (nothing, when right).
std::string decimal_field(double value, int width, int decimals, bool signed_zero) {
  std::string buffer(static_cast<std::size_t>(width) + 8, kUntouched);
  const char* end = write_decimal_field(buffer.data(), value, width, decimals, signed_zero);
  EXPECT_EQ(end - buffer.data(), width) << "value " << value;
  return buffer.substr(0, buffer.find_last_not_of(kUntouched) + 1);
}

std::string integer_field(std::int32_t value, int width) {
  std::string buffer(static_cast<std::size_t>(width) + 8, kUntouched);
  const char* end = write_integer_field(buffer.data(), value, width);
  EXPECT_EQ(end - buffer.data(), width) << "value " << value;
  return buffer.substr(0, buffer.find_last_not_of(kUntouched) + 1);
}

void expect_list_doubles(std::span<const DoubleCase> cases, ListStyle style) {
  for (const DoubleCase& c : cases) {
    EXPECT_EQ(list_double(c.value, style), c.expected) << "value " << std::hexfloat << c.value;
  }
}

// Windows list records: every double takes 25 columns, the fixed form right-justified in 20
// of them with 5 blanks after it, the exponent form right-justified in all 25.
void expect_padded(std::span<const DoubleCase> cases) {
  for (const DoubleCase& c : cases) {
    ASSERT_EQ(std::string(c.expected).size(), 25u) << "bad table row: " << c.expected;
  }
  expect_list_doubles(cases, ListStyle::kPaddedFields);
}

TEST(PaddedListDouble, CommonValues) {
  // clang-format off
  const DoubleCase cases[] = {
      {0.0,     "  0.0000000000000000     "},
      {-0.0,    " -0.0000000000000000     "},
      {1.0,     "  1.0000000000000000     "},
      {0.5,     " 0.50000000000000000     "},
      {20.0,    "  20.000000000000000     "},
      {-2.5,    " -2.5000000000000000     "},
      {0.1,     " 0.10000000000000001     "},
      {1e16,    "  10000000000000000.     "},
      {1e-5,    "  1.0000000000000001E-005"},
      {1.5e17,  "  1.5000000000000000E+017"},
  };
  // clang-format on
  expect_padded(cases);
}

TEST(PaddedListDouble, FixedFormFromOneTenthToBelowTenToTheSeventeenth) {
  // clang-format off
  const DoubleCase cases[] = {
      {0.1,                    " 0.10000000000000001     "},
      {0x1.9999999999999p-4,   "  9.9999999999999992E-002"},  // largest double below 0.1
      {-0x1.9999999999999p-4,  " -9.9999999999999992E-002"},
      {0x1.fffffffffffffp-1,   " 0.99999999999999989     "},  // largest double below 1
      {0x1.3ffffffffffffp+3,   "  9.9999999999999982     "},  // largest double below 10
      {1e15,                   "  1000000000000000.0     "},
      {1e16 + 2,               "  10000000000000002.     "},
      {0x1.6345785d89fffp+56,  "  99999999999999984.     "},  // largest double below 1e17
      {1e17,                   "  1.0000000000000000E+017"},
      {-1e17,                  " -1.0000000000000000E+017"},
  };
  // clang-format on
  expect_padded(cases);
}

// 18 significant digits exactly, the last a 5.
TEST(PaddedListDouble, RoundHalfToEvenInTheSeventeenthDigit) {
  // clang-format off
  const DoubleCase cases[] = {
      {0x1.00008p+0,  "  1.0000076293945312     "},  // 1.00000762939453125
      {0x1.00018p+0,  "  1.0000228881835938     "},  // 1.00002288818359375
      {0x1.40002p+3,  "  10.000015258789062     "},  // 10.0000152587890625
  };
  // clang-format on
  expect_padded(cases);
}

// The doubles of 1e-14 and 1e98 lie just below their powers of ten, and their 17 digits
// round up to them; that of 1e99 does not get there.
TEST(PaddedListDouble, CarryIntoANewExponent) {
  // clang-format off
  const DoubleCase cases[] = {
      {0x1.6849b86a12b9bp-47,   "  1.0000000000000000E-014"},
      {0x1.7688bb5394c25p+325,  "  1.0000000000000000E+098"},
      {0x1.d42aea2879f2ep+328,  "  9.9999999999999997E+098"},
  };
  // clang-format on
  expect_padded(cases);
}

TEST(PaddedListDouble, ExponentFormOfSmallAndLargeMagnitudes) {
  // clang-format off
  const DoubleCase cases[] = {
      {0.001,             "  1.0000000000000000E-003"},
      {-0.001,            " -1.0000000000000000E-003"},
      {0.003,             "  3.0000000000000001E-003"},
      {1e-100,            "  1.0000000000000000E-100"},
      {1e100,             "  1.0000000000000000E+100"},
      {kDoubleMax,        "  1.7976931348623157E+308"},
      {kDoubleMinNormal,  "  2.2250738585072014E-308"},
  };
  // clang-format on
  expect_padded(cases);
}

// Linux list records: the number alone, 16 significant digits.

TEST(CompactListDouble, CommonValues) {
  // clang-format off
  const DoubleCase cases[] = {
      {0.0,     "0.000000000000000E+00"},
      {-0.0,    "0.000000000000000E+00"},
      {1.0,     "1.000000000000000"},
      {0.5,     "0.5000000000000000"},
      {20.0,    "20.00000000000000"},
      {-2.5,    "-2.500000000000000"},
      {0.1,     "0.1000000000000000"},
      {1e15,    "1000000000000000."},
      {1e16,    "1.000000000000000E+16"},
      {1e-5,    "1.000000000000000E-05"},
      {1e-100,  "1.000000000000000E-100"},
  };
  // clang-format on
  expect_list_doubles(cases, ListStyle::kCompact);
}

TEST(CompactListDouble, FixedFormFromOneTenthToBelowTenToTheSixteenth) {
  // clang-format off
  const DoubleCase cases[] = {
      {0x1.9999999999999p-4,   "9.999999999999999E-02"},  // largest double below 0.1
      {-0x1.9999999999999p-4,  "-9.999999999999999E-02"},
      {0x1.fffffffffffffp-1,   "0.9999999999999999"},     // largest double below 1
      {0x1.3ffffffffffffp+3,   "9.999999999999998"},      // largest double below 10
      {12345.678,              "12345.67800000000"},
      {1e15 + 0.75,            "1000000000000001."},
      {0x1.1c37937e07fffp+53,  "9999999999999998."},      // largest double below 1e16
      {1e17,                   "1.000000000000000E+17"},
      {-1.5e17,                "-1.500000000000000E+17"},
  };
  // clang-format on
  expect_list_doubles(cases, ListStyle::kCompact);
}

// The doubles of 1e-14, 1e99 and 1e-304 lie just below their powers of ten.
TEST(CompactListDouble, CarryIntoANewExponent) {
  // clang-format off
  const DoubleCase cases[] = {
      {0x1.6849b86a12b9bp-47,    "1.000000000000000E-14"},
      {0x1.d42aea2879f2ep+328,   "1.000000000000000E+99"},
      {0x1.18e3b9b374169p-1010,  "1.000000000000000E-304"},
  };
  // clang-format on
  expect_list_doubles(cases, ListStyle::kCompact);
}

TEST(CompactListDouble, ExponentOfTwoDigitsOrThreeBeyondNinetyNine) {
  // clang-format off
  const DoubleCase cases[] = {
      {1e-99,             "1.000000000000000E-99"},
      {1e100,             "1.000000000000000E+100"},
      {-0.001,            "-1.000000000000000E-03"},
      {kDoubleMax,        "1.797693134862316E+308"},
      {kDoubleMinNormal,  "2.225073858507201E-308"},
  };
  // clang-format on
  expect_list_doubles(cases, ListStyle::kCompact);
}

TEST(ListInteger, PaddedFieldOfElevenColumnsOrCompactDigits) {
  struct Case {
    std::int32_t value;
    const char* padded;
    const char* compact;
  };
  // clang-format off
  const Case cases[] = {
      {0,          "          0",  "0"},
      {41,         "         41",  "41"},
      {-7,         "         -7",  "-7"},
      {kInt32Max,  " 2147483647",  "2147483647"},
      {kInt32Min,  "-2147483648",  "-2147483648"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(list_integer(c.value, ListStyle::kPaddedFields), c.padded) << c.value;
    EXPECT_EQ(list_integer(c.value, ListStyle::kCompact), c.compact) << c.value;
  }
}

// "f12.8". A signed zero is the Windows setting; without it, the Linux one.

struct DecimalCase {
  double value;
  const char* windows_text;
  const char* linux_text;
};

void expect_f12_8(std::span<const DecimalCase> cases) {
  for (const DecimalCase& c : cases) {
    EXPECT_EQ(decimal_field(c.value, 12, 8, true), c.windows_text)
        << "signed zero, value " << std::hexfloat << c.value;
    EXPECT_EQ(decimal_field(c.value, 12, 8, false), c.linux_text)
        << "unsigned zero, value " << std::hexfloat << c.value;
  }
}

TEST(DecimalField, CommonValues) {
  // clang-format off
  const DecimalCase cases[] = {
      {0.0,     "  0.00000000",  "  0.00000000"},
      {0.5,     "  0.50000000",  "  0.50000000"},
      {1.0,     "  1.00000000",  "  1.00000000"},
      {0.125,   "  0.12500000",  "  0.12500000"},
      {-0.0,    " -0.00000000",  "  0.00000000"},
      {-0.5,    " -0.50000000",  " -0.50000000"},
      {999.5,   "999.50000000",  "999.50000000"},
      {1000.0,  "************",  "************"},
  };
  // clang-format on
  expect_f12_8(cases);
}

TEST(DecimalField, NegativeValueThatRoundsToZero) {
  // clang-format off
  const DecimalCase cases[] = {
      {-0x1p-28,  " -0.00000000",  "  0.00000000"},  // -3.7e-9
      {-4e-9,     " -0.00000000",  "  0.00000000"},
      {-5e-9,     " -0.00000001",  " -0.00000001"},  // just beyond the tie in magnitude
  };
  // clang-format on
  expect_f12_8(cases);
}

// Decimal texts that look like ties are none: each double lies on one side of the tie.
TEST(DecimalField, RoundsFromTheExactBinaryValue) {
  // clang-format off
  const DecimalCase cases[] = {
      {1.000000005,  "  1.00000000",  "  1.00000000"},  // 1.00000000499999997
      {5e-9,         "  0.00000001",  "  0.00000001"},  // 5.00000000000000010e-9
      {1.5e-8,       "  0.00000001",  "  0.00000001"},  // 1.49999999999999987e-8
      {0x1p-27,      "  0.00000001",  "  0.00000001"},  // 7.45e-9
      {2.675,        "  2.67500000",  "  2.67500000"},
  };
  // clang-format on
  expect_f12_8(cases);
}

// Nine decimals exactly, the last a 5. The Windows program goes to the even digit.
TEST(DecimalField, ExactTieRoundsToEven) {
  // clang-format off
  const DoubleCase cases[] = {
      {0x1p-9,      "  0.00195312"},  // 0.001953125
      {0x3p-9,      "  0.00585938"},  // 0.005859375
      {-0x1p-9,     " -0.00195312"},
      {0x1.ffp-1,   "  0.99804688"},  // 0.998046875
      {0x1.01p-1,   "  0.50195312"},  // 0.501953125
  };
  // clang-format on
  for (const DoubleCase& c : cases) {
    EXPECT_EQ(decimal_field(c.value, 12, 8, true), c.expected) << std::hexfloat << c.value;
  }
}

TEST(DecimalField, CarryIntoANewDigit) {
  // clang-format off
  const DecimalCase cases[] = {
      {9.999999996,    " 10.00000000",  " 10.00000000"},
      {-9.999999996,   "-10.00000000",  "-10.00000000"},
      {99.999999999,   "100.00000000",  "100.00000000"},
      {-99.999999999,  "************",  "************"},
      {999.999999994,  "999.99999999",  "999.99999999"},
      {999.999999996,  "************",  "************"},
  };
  // clang-format on
  expect_f12_8(cases);
}

TEST(DecimalField, TooWideForTheFieldGivesAsterisks) {
  // clang-format off
  const DecimalCase cases[] = {
      {-99.5,      "-99.50000000",  "-99.50000000"},
      {-999.5,     "************",  "************"},
      {-1000.0,    "************",  "************"},
      {12345.678,  "************",  "************"},
  };
  // clang-format on
  expect_f12_8(cases);
}

TEST(DecimalField, LeadingZeroGivesWayInANarrowField) {
  struct Case {
    double value;
    int width;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      { 0.5,  11,  " 0.50000000"},
      { 0.5,  10,  "0.50000000"},
      { 0.5,   9,  ".50000000"},
      { 0.5,   8,  "********"},
      {-0.5,  11,  "-0.50000000"},
      {-0.5,  10,  "-.50000000"},
      {-0.5,   9,  "*********"},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (bool signed_zero : {true, false}) {
      EXPECT_EQ(decimal_field(c.value, c.width, 8, signed_zero), c.expected)
          << c.value << " in f" << c.width << ".8";
    }
  }
}

TEST(IntegerField, RightJustifiedOrAsterisks) {
  struct Case {
    std::int32_t value;
    int width;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {12345678,    8,  "12345678"},
      {-1234567,    8,  "-1234567"},
      {123456789,   8,  "********"},
      {-12345678,   8,  "********"},
      {0,           8,  "       0"},
      {5,           1,  "5"},
      {0,           1,  "0"},
      {10,          1,  "*"},
      {-1,          1,  "*"},
      {7,           2,  " 7"},
      {12,          2,  "12"},
      {-9,          2,  "-9"},
      {-10,         2,  "**"},
      {100,         2,  "**"},
      {3,          12,  "           3"},
      {kInt32Min,  12,  " -2147483648"},
      {kInt32Min,  11,  "-2147483648"},
      {kInt32Min,  10,  "**********"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(integer_field(c.value, c.width), c.expected) << c.value << " in i" << c.width;
  }
}

}  // namespace
}  // namespace veltrano
