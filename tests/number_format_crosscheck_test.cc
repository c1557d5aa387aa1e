// Cross-check of the number writer against a formatter of its own: the exact decimal value of
// a double, worked out with big integers, rounded to the digits shown (to the nearest, an exact
// tie to the even digit) and laid out as the field "Fw.d" and as the list-record number of
// either style. Millions of doubles go through both: random bit patterns, basis values in
// [0, 1], knots of ordinary size, every exponent, and the hard classes (exact ties, the two
// sides of every boundary between the fixed and the exponent form, the largest double below
// each power of ten, subnormals, negative zero).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "number_format.h"
#include "profile.h"
#include "run_harness.h"

namespace veltrano {
namespace {

#ifdef VELTRANO_TEST_SANITIZED
// With VELTRANO_TEST_SANITIZED defined, each random class draws a tenth as many values and the
// long tie loop takes one tie in sixteen, while the classes listed by hand stay whole.
constexpr int kRandomPerClass = 25'000;
constexpr int kTieStride = 16;
#else
constexpr int kRandomPerClass = 250'000;
constexpr int kTieStride = 1;
#endif

// ---------------------------------------------------------------------------------------------
// The reference: exact decimal expansion by big integers.

// An unsigned big integer, base 10^9, least significant limb first.
using Limbs = std::vector<std::uint32_t>;
// Every limb stays below 10^9, so it prints as exactly nine decimal digits, and a limb times a
// 32-bit factor plus a carry fits in 64 bits.
constexpr std::uint32_t kLimbBase = 1'000'000'000;

// Multiplies in place, lowest limb first, and appends limbs for whatever carry is left at the top.
// With the limb 500000000 and factor 5 the product is 2500000000, so the limb becomes 500000000
// and a new limb 2 is added.
void multiply_small(Limbs& number, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : number) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  while (carry != 0) {
    number.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
}

// number * factor, with factor below 2^53 (at most two limbs).
Limbs multiply(const Limbs& number, std::uint64_t factor) {
  // Splitting the factor in base 10^9 leaves high at 9.1e6 at most, so a step of the loop below
  // adds one product under 10^18 and some far smaller terms, well inside 64 bits.
  const std::uint64_t low = factor % kLimbBase;
  const std::uint64_t high = factor / kLimbBase;
  // The product needs at most two limbs more than number. The loop runs over all of result, so the
  // last carry has a place to land, and the unused top limbs are trimmed afterwards.
  Limbs result(number.size() + 3, 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    std::uint64_t sum = carry;
    carry = 0;
    if (i < number.size()) sum += number[i] * low;
    // The high half of the factor is worth one limb more, so its products go one position up. Each
    // is split into remainder and carry before it is added, which keeps sum small.
    if (i >= 1 && i - 1 < number.size()) {
      const std::uint64_t part = number[i - 1] * high;  // below 10^9 * 9.1e6
      sum += part % kLimbBase;
      carry += part / kLimbBase;
    }
    result[i] = static_cast<std::uint32_t>(sum % kLimbBase);
    carry += sum / kLimbBase;
  }
  while (!result.empty() && result.back() == 0)
    result.pop_back();
  return result;
}

// Writes each limb as nine digits from the end of the text backwards, inner zeros included, then
// strips the zeros in front. An empty number stands for zero; any other must have a nonzero top
// limb, as multiply leaves it.
std::string to_decimal(const Limbs& number) {
  if (number.empty()) return "0";
  std::string text(number.size() * 9, '0');
  std::size_t end = text.size();
  for (const std::uint32_t limb : number) {
    std::uint32_t rest = limb;
    for (std::size_t i = 0; i < 9; ++i) {
      text[--end] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
  }
  text.erase(0, text.find_first_not_of('0'));
  return text;
}

// 2^k for 0 <= k <= 1023 and 5^k for 0 <= k <= 1074, built once.
const std::vector<Limbs>& powers(std::uint32_t base, std::size_t count) {
  // One table per base, filled by the first call for that base. Later calls do not look at count,
  // so every caller of a base has to pass the same one; a base other than 2 selects the table of
  // fives.
  static std::vector<Limbs> twos;
  static std::vector<Limbs> fives;
  std::vector<Limbs>& table = base == 2 ? twos : fives;
  if (table.empty()) {
    table.reserve(count);
    Limbs power{1};
    for (std::size_t k = 0; k < count; ++k) {
      table.push_back(power);
      multiply_small(power, base);
    }
  }
  return table;
}

// A finite double as digits * 10^exponent: no leading zeros and no trailing zeros in digits
// ("0" for a zero).
struct Exact {
  // Held apart from the digits so that -0.0 keeps its sign, which some of the layouts show.
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool is_zero() const { return digits == "0"; }
  // The place of the leading digit: 10^leading <= |value| < 10^(leading + 1).
  int leading() const { return exponent + static_cast<int>(digits.size()) - 1; }
};

// Takes the bits apart, makes the mantissa odd and turns the power of two into decimal digits
// without rounding. For 0.5 the mantissa shrinks to 1 and the exponent to -1, so the digits are 1
// * 5^1 = "5" with exponent -1. The value must be finite: the exponent pattern of infinities and
// NaNs is not singled out here.
Exact exact_decimal(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  Exact x;
  x.negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  // Subnormals have no implied leading bit and share the exponent -1074. Normal numbers get bit 52
  // added and the bias 1023 plus the 52 fraction bits taken off, hence 1075.
  int binary_exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    binary_exponent = biased - 1075;
  }
  if (mantissa == 0) {
    x.digits = "0";
    return x;
  }
  // An odd mantissa gives the smallest power to multiply by and bounds the table index: the
  // largest exponent is 971 before the shifts and 1023 after them, for the double 2^1023. Zero has
  // to be handled first, or this loop would not end.
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++binary_exponent;
  }
  if (binary_exponent >= 0) {
    const auto& twos = powers(2, 1024);
    x.digits = to_decimal(multiply(twos[static_cast<std::size_t>(binary_exponent)], mantissa));
  } else {
    // m * 2^-k = m * 5^k / 10^k
    const auto& fives = powers(5, 1075);
    x.digits = to_decimal(multiply(fives[static_cast<std::size_t>(-binary_exponent)], mantissa));
    x.exponent = binary_exponent;
  }
  // Zeros at the end move into the exponent, so 20 becomes "2" with exponent 1. round_at relies on
  // this to tell an exact tie from a value just above one.
  const std::size_t last = x.digits.find_last_not_of('0');
  x.exponent += static_cast<int>(x.digits.size() - 1 - last);
  x.digits.resize(last + 1);
  return x;
}

// Adds one to a decimal string: "199" becomes "200". If every digit is 9 the loop runs off the
// front and the result is one digit longer, "999" to "1000"; normalise deals with that extra
// digit.
std::string increment(std::string digits) {
  std::size_t i = digits.size();
  while (i > 0) {
    --i;
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// |x| / 10^place rounded to an integer (its decimal digits, "0" for zero). At an exact tie
// `nearest` is the even candidate and `other` the odd one; otherwise both are the same.
struct Rounded {
  std::string nearest;
  std::string other;
  bool tie = false;
};

// Keeps the digits of x from its leading one down to 10^place and decides from the first dropped
// digit and whether more follow. For 0.125 at place -2, digits "125" with exponent -3 give keep =
// 2: the head is "12", a lone 5 is dropped, so it is a tie with nearest "12" and other "13". The
// sign is ignored.
Rounded round_at(const Exact& x, int place) {
  const int length = static_cast<int>(x.digits.size());
  const int keep = x.exponent + length - place;
  Rounded r;
  // A negative keep means the value is below a tenth of the unit, so it rounds to zero. When keep
  // is 0 the leading digit sits just below the unit and still decides: 0.5 at place 0 is a tie
  // between "0" and "1".
  if (x.is_zero() || keep < 0) {
    r.nearest = "0";
  } else if (keep >= length) {
    // All digits lie at or above the place, so nothing is rounded and zeros fill the gap: 20, held
    // as "2" with exponent 1, gives "20" at place 0.
    r.nearest = x.digits + std::string(static_cast<std::size_t>(keep - length), '0');
  } else {
    std::string head = keep == 0 ? "0" : x.digits.substr(0, static_cast<std::size_t>(keep));
    const char first_dropped = x.digits[static_cast<std::size_t>(keep)];
    const bool more = keep + 1 < length;  // the digits have no trailing zeros
    if (first_dropped > '5' || (first_dropped == '5' && more)) {
      r.nearest = increment(head);
    } else if (first_dropped < '5') {
      r.nearest = head;
    } else {
      r.tie = true;
      const bool odd = ((head.back() - '0') & 1) != 0;
      r.nearest = odd ? increment(head) : head;
      r.other = odd ? head : increment(head);
    }
  }
  if (!r.tie) r.other = r.nearest;
  return r;
}

// Rounding to `count` significant digits: the digits and the place of the leading one.
struct Significant {
  std::string digits;
  int leading = 0;
};

// Brings a carry back to count digits. 9.99 rounded to two digits comes in as "100" with leading 0
// and leaves as "10" with leading 1; the dropped digit is a zero, since only a run of nines grows.
Significant normalise(std::string digits, int leading, std::size_t count) {
  if (digits.size() > count) {  // the carry made one digit more: 10^count
    digits.pop_back();
    ++leading;
  }
  return {digits, leading};
}

// For a nonzero x this place makes round_at keep exactly count digits. The even candidate comes
// first, so front() is the tie-to-even result, and a second element is present exactly at a tie.
std::vector<Significant> round_significant(const Exact& x, int count) {
  const int leading = x.leading();
  const Rounded r = round_at(x, leading - count + 1);
  const auto n = static_cast<std::size_t>(count);
  std::vector<Significant> candidates{normalise(r.nearest, leading, n)};
  if (r.tie) candidates.push_back(normalise(r.other, leading, n));
  return candidates;
}

std::string right_justify(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string exponent_digits(int exponent, std::size_t min_digits) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (digits.size() < min_digits) digits.insert(0, min_digits - digits.size(), '0');
  return std::string(exponent < 0 ? "-" : "+") + digits;
}

// Fixed form of a rounded value: the digits before the point, the point, the rest.
std::string fixed_form(const Significant& s) {
  // Examples with short digits: leading -1 and "50" give "0.50", leading 1 and "200" give "20.0".
  // When no digit is left after the point, the point still closes the text, as in
  // "1000000000000000.".
  if (s.leading < 0) {
    return "0." + std::string(static_cast<std::size_t>(-s.leading - 1), '0') + s.digits;
  }
  const auto before = static_cast<std::size_t>(s.leading + 1);
  if (before >= s.digits.size()) {
    return s.digits + std::string(before - s.digits.size(), '0') + ".";
  }
  return s.digits.substr(0, before) + "." + s.digits.substr(before);
}

// The 25 columns of a double in a Windows list record.
std::string reference_padded(const Exact& x) {
  const std::string sign = x.negative ? "-" : "";
  if (x.is_zero()) return right_justify(sign + "0.0000000000000000", 20) + "     ";
  const Significant s = round_significant(x, 17).front();
  // The form is chosen by the exact value's leading place, before rounding, while the digits and
  // the exponent shown come from the rounded one. Fixed numbers fill 20 columns and five blanks
  // follow, so both forms are 25 wide.
  if (x.leading() >= -1 && x.leading() <= 16) {
    return right_justify(sign + fixed_form(s), 20) + "     ";
  }
  return right_justify(
      sign + s.digits.substr(0, 1) + "." + s.digits.substr(1) + "E" + exponent_digits(s.leading, 3),
      25);
}

// The characters of a double in a Linux list record: one form, or two at an exact tie of the
// 17th significant digit, where either neighbour is acceptable.
std::vector<std::string> reference_compact(const Exact& x) {
  // Zero takes the exponent form here although ordinary small numbers are fixed, and -0.0 gives
  // the same text as 0.0.
  if (x.is_zero()) return {"0.000000000000000E+00"};
  const std::string sign = x.negative ? "-" : "";
  std::vector<std::string> forms;
  for (const Significant& s : round_significant(x, 16)) {
    // Fixed form covers 0.1 up to just below 10^16, one decade less than the padded style, because
    // 16 digits are shown and not 17.
    if (x.leading() >= -1 && x.leading() <= 15) {
      forms.push_back(sign + fixed_form(s));
    } else {
      const int e = s.leading;
      // The exponent has two digits and grows to three only beyond 99 either way: 1e-5 ends in
      // "E-05", 1e-100 in "E-100".
      forms.push_back(sign + s.digits.substr(0, 1) + "." + s.digits.substr(1) + "E" +
                      exponent_digits(e, e < -99 || e > 99 ? 3 : 2));
    }
  }
  return forms;
}

// The field "Fw.d".
std::string reference_decimal(const Exact& x, int width, int decimals, bool signed_zero) {
  // The value is rounded as a whole number of units of 10^-decimals, and the point is put into
  // that digit string afterwards.
  std::string r = round_at(x, -decimals).nearest;
  const auto d = static_cast<std::size_t>(decimals);
  // Zeros in front guarantee at least one digit before the point: with two decimals "5" becomes
  // "005", which splits into "0" and "05".
  if (r.size() <= d) r.insert(0, d + 1 - r.size(), '0');
  const std::string whole = r.substr(0, r.size() - d);
  const std::string fraction = r.substr(r.size() - d);
  const bool shows_zero = r.find_first_not_of('0') == std::string::npos;
  // A negative value that rounds to all zeros, such as -1e-9 with 8 decimals, has a minus only if
  // signed_zero asks for it. One that shows a nonzero digit has it in either case.
  const std::string sign = x.negative && (!shows_zero || signed_zero) ? "-" : "";
  const auto w = static_cast<std::size_t>(width);
  std::string text = sign + whole + "." + fraction;
  // The zero before the point is optional: 0.5 with 8 decimals takes 10 columns, and in a width of
  // 9 becomes ".50000000". Text that is still too wide fills the field with asterisks.
  if (text.size() > w && whole == "0") text = sign + "." + fraction;
  if (text.size() > w) return std::string(w, '*');
  return right_justify(text, w);
}

// ---------------------------------------------------------------------------------------------
// The program's writer.

std::string program_list(double value, ListStyle style) {
  char buffer[kListNumberCapacity + 8];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  char* end = write_list_double(buffer, value, style);
  const std::ptrdiff_t length = end - buffer;
  // The length is judged before a string is built from the two pointers, so a bad end pointer
  // shows up as a readable mismatch in the report.
  if (length < 0 || length > static_cast<std::ptrdiff_t>(kListNumberCapacity)) {
    return "<bad length " + std::to_string(length) + ">";
  }
  return std::string(buffer, end);
}

std::string program_decimal(double value, int width, int decimals, bool signed_zero) {
  // The eight characters past the field are guards: the check below demands an end exactly width
  // characters on and every guard still '#', so a write just past the field is reported even if
  // the field itself is right.
  std::string buffer(static_cast<std::size_t>(width) + 8, '#');
  char* end = write_decimal_field(buffer.data(), value, width, decimals, signed_zero);
  const std::ptrdiff_t length = end - buffer.data();
  if (length != width ||
      buffer.find_first_not_of('#', static_cast<std::size_t>(width)) != std::string::npos) {
    return "<wrote " + std::to_string(length) + " characters: " + buffer + ">";
  }
  return buffer.substr(0, static_cast<std::size_t>(width));
}

// The hexadecimal form and the raw bits identify the double exactly, so a reported difference can
// be reproduced to the last bit.
std::string describe(double value) {
  char text[96];
  std::snprintf(text, sizeof text, "%a (bits 0x%016llx, %.17g)", value,
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)), value);
  return text;
}

// Compares every form of every value and reports the first few differences of each form.
class Checker {
 public:
  // Applies separately to padded, compact and decimal differences, so a flood in one form does not
  // hide the others.
  static constexpr int kReportLimit = 12;

  void list_forms(double value) {
    if (std::isfinite(value)) list_forms(value, exact_decimal(value));
  }

  void decimal_field(double value, int width, int decimals) {
    if (std::isfinite(value)) decimal_field(value, exact_decimal(value), width, decimals);
  }

  void f12_8(double value) { decimal_field(value, 12, 8); }

  // Works out the exact expansion once and uses it for the list forms and F12.8. Infinities and
  // NaNs are passed over and not counted, as exact_decimal needs a finite value.
  void all(double value) {
    if (!std::isfinite(value)) return;
    const Exact x = exact_decimal(value);
    list_forms(value, x);
    decimal_field(value, x, 12, 8);
  }

  long checked() const { return checked_; }

 private:
  void list_forms(double value, const Exact& x) {
    // Counts comparisons by group and not by text: both list styles together add one, and so do
    // the two signed_zero variants of a field. One call of all() therefore adds two.
    ++checked_;
    const std::string padded = program_list(value, ListStyle::kPaddedFields);
    const std::string want_padded = reference_padded(x);
    if (padded != want_padded) report(padded_failures_, value, "padded list", padded, want_padded);
    const std::string compact = program_list(value, ListStyle::kCompact);
    const std::vector<std::string> want_compact = reference_compact(x);
    // Either neighbour passes at a tie, so the text is looked up among the candidates; a report
    // names just the even one.
    if (std::find(want_compact.begin(), want_compact.end(), compact) == want_compact.end()) {
      report(compact_failures_, value, "compact list", compact, want_compact.front());
    }
  }

  void decimal_field(double value, const Exact& x, int width, int decimals) {
    ++checked_;
    for (const bool signed_zero : {true, false}) {
      const std::string got = program_decimal(value, width, decimals, signed_zero);
      const std::string want = reference_decimal(x, width, decimals, signed_zero);
      if (got != want) {
        report(decimal_failures_, value,
               "f" + std::to_string(width) + "." + std::to_string(decimals) +
                   (signed_zero ? " signed zero" : " unsigned zero"),
               got, want);
      }
    }
  }

  static void report(int& count, double value, const std::string& form, const std::string& got,
                     const std::string& want) {
    // The first twelve differences are printed in full, the thirteenth prints the closing note,
    // and later ones merely raise the count.
    if (++count <= kReportLimit) {
      ADD_FAILURE() << form << " of " << describe(value) << "\n  written:  |" << got
                    << "|\n  expected: |" << want << "|";
    } else if (count == kReportLimit + 1) {
      ADD_FAILURE() << form << ": further differences not shown";
    }
  }

  long checked_ = 0;
  int padded_failures_ = 0;
  int compact_failures_ = 0;
  int decimal_failures_ = 0;
};

// One engine serves all the cross-check tests of a process, so the values a test draws depend on
// which tests ran before it. To repeat a failure, use the same seed and the same selection of
// tests. Callers need the reference: a copy would hand the same numbers to the next test.
std::mt19937_64& generator() {
  static std::mt19937_64 engine = [] {
    std::uint64_t seed = 0x5eed'2024'0b5b'1e55;
    if (const char* text = std::getenv("VELTRANO_XCHECK_SEED")) {
      // Base 0 lets the variable hold a decimal number or a hexadecimal one with 0x.
      seed = std::strtoull(text, nullptr, 0);
    }
    return std::mt19937_64(seed);
  }();
  return engine;
}

double from_bits(std::uint64_t bits) {
  return std::bit_cast<double>(bits);
}

// The step goes towards minus infinity and not towards zero, so for a negative value it raises the
// magnitude, and below(0.0) is the negative smallest subnormal.
double below(double value) {
  return std::nextafter(value, -std::numeric_limits<double>::infinity());
}
double above(double value) {
  return std::nextafter(value, std::numeric_limits<double>::infinity());
}

// The largest double below 10^k, exactly.
double largest_below_power_of_ten(int k) {
  double d = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
  const Exact x = exact_decimal(d);
  // d >= 10^k exactly when its leading place is k or more.
  if (x.leading() >= k) d = below(d);
  return d;
}

// ---------------------------------------------------------------------------------------------
// The reference itself, against the worked examples of the documentation.

struct ListCase {
  double value;
  const char* padded;
  const char* compact;
};

TEST(NumberFormatReference, ReproducesTheDocumentedForms) {
  const ListCase cases[] = {
      {0.0, "  0.0000000000000000     ", "0.000000000000000E+00"},
      {-0.0, " -0.0000000000000000     ", "0.000000000000000E+00"},
      {1.0, "  1.0000000000000000     ", "1.000000000000000"},
      {0.5, " 0.50000000000000000     ", "0.5000000000000000"},
      {20.0, "  20.000000000000000     ", "20.00000000000000"},
      {-2.5, " -2.5000000000000000     ", "-2.500000000000000"},
      {0.1, " 0.10000000000000001     ", "0.1000000000000000"},
      {1e15, "  1000000000000000.0     ", "1000000000000000."},
      {1e16, "  10000000000000000.     ", "1.000000000000000E+16"},
      {1e-5, "  1.0000000000000001E-005", "1.000000000000000E-05"},
      {1.5e17, "  1.5000000000000000E+017", "1.500000000000000E+17"},
      {1e-100, "  1.0000000000000000E-100", "1.000000000000000E-100"},
      {-20.0, " -20.000000000000000     ", "-20.00000000000000"},
      {100.0, "  100.00000000000000     ", "100.0000000000000"},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(reference_padded(exact_decimal(c.value)), c.padded) << describe(c.value);
    EXPECT_EQ(reference_compact(exact_decimal(c.value)).front(), c.compact) << describe(c.value);
  }
  struct FieldCase {
    double value;
    bool signed_zero;
    const char* field;
  };
  // The row 1.0 / 512 is a tie: 0.001953125 is 195312.5 units of 10^-8 and goes to the even
  // 195312. The row 1000.0 needs 13 columns, so its field is all asterisks.
  const FieldCase fields[] = {
      {0.0, true, "  0.00000000"},    {0.5, true, "  0.50000000"},
      {1.0, true, "  1.00000000"},    {0.125, true, "  0.12500000"},
      {-0.0, true, " -0.00000000"},   {-0.0, false, "  0.00000000"},
      {-0.5, false, " -0.50000000"},  {999.5, true, "999.50000000"},
      {1000.0, true, "************"}, {1.0 / 512, true, "  0.00195312"},
      {-1e-9, true, " -0.00000000"},  {-1e-9, false, "  0.00000000"},
  };
  for (const FieldCase& c : fields) {
    EXPECT_EQ(reference_decimal(exact_decimal(c.value), 12, 8, c.signed_zero), c.field)
        << describe(c.value);
  }
}

// The reference's digits against the C library's conversion, which is exact here as well:
// a check of the checker on values away from ties.
TEST(NumberFormatReference, AgreesWithTheCLibraryDigits) {
  // A private engine with a constant seed keeps this check the same in every run, whatever
  // VELTRANO_XCHECK_SEED says.
  std::mt19937_64 engine(7);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(engine());
    if (!std::isfinite(value) || value == 0) continue;
    const Exact x = exact_decimal(value);
    const std::vector<Significant> s = round_significant(x, 17);
    // Two candidates mean an exact tie, which is left out so that the comparison does not rest on
    // how the library breaks ties.
    if (s.size() != 1) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%.16e", std::fabs(value));
    const std::string library(text);
    const std::string mine = s.front().digits.substr(0, 1) + "." + s.front().digits.substr(1) +
                             "e" + exponent_digits(s.front().leading, 2);
    ASSERT_EQ(mine, library) << describe(value);
  }
  for (int i = 0; i < 20000; ++i) {
    // The shift leaves a 53-bit integer, which a double holds exactly, and scaling by 2^-60 puts
    // the value in [0, 2^-7), where F12.8 shows leading zeros after the point.
    const double value = std::ldexp(static_cast<double>(engine() >> 11), -60);
    char text[64];
    std::snprintf(text, sizeof text, "%12.8f", value);
    ASSERT_EQ(reference_decimal(exact_decimal(value), 12, 8, true), text) << describe(value);
  }
}

// ---------------------------------------------------------------------------------------------
// The cross-checks.

TEST(NumberFormatCrossCheck, RandomBitPatterns) {
  Checker check;
  auto& engine = generator();
  for (int i = 0; i < kRandomPerClass; ++i)
    check.all(from_bits(engine()));
  // Shows that the loop really compared something. Only patterns with all exponent bits set are
  // skipped, about one in 2048, and each remaining value counts twice, so the sum lies far above
  // this bound.
  EXPECT_GT(check.checked(), kRandomPerClass * 9 / 10);
}

TEST(NumberFormatCrossCheck, EveryBinaryExponent) {
  Checker check;
  auto& engine = generator();
  // Runs from the exponent of the smallest subnormal to that of the largest double. The 52
  // exponents below -1022 give subnormals, where ldexp rounds the mantissa to the bits that are
  // left.
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  for (int i = 0; i < kRandomPerClass; ++i) {
    double value = std::ldexp(mantissa(engine), exponent(engine));
    if ((engine() & 1) != 0) value = -value;
    check.all(value);
  }
}

TEST(NumberFormatCrossCheck, BasisValuesInTheUnitInterval) {
  Checker check;
  auto& engine = generator();
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> small(1, 200);
  for (int i = 0; i < kRandomPerClass; ++i) {
    double value = 0;
    switch (i % 5) {
      case 0:
        value = unit(engine);
        break;
      case 1:  // products and quotients such as the recursion makes
        value = unit(engine) * unit(engine) * unit(engine);
        break;
      case 2:
        // The numerator is 1 to 200 and the denominator 201 to 400, so the quotient stays strictly
        // between 0 and 1.
        value = static_cast<double>(small(engine)) / static_cast<double>(small(engine) + 200);
        break;
      case 3:  // close to a tie at 8 decimals
        // An odd number of half units of 10^-8 is seldom a double, so the division lands just
        // beside the tie. Half of the values are then moved one more double down or up.
        value = (std::floor(unit(engine) * 1e8) + 0.5) / 1e8;
        if ((engine() & 1) != 0) value = (engine() & 2) != 0 ? below(value) : above(value);
        break;
      default:  // tiny values and values just below 1
        value = (engine() & 1) != 0 ? std::ldexp(unit(engine), -small(engine))
                                    : 1.0 - std::ldexp(unit(engine), -small(engine) / 4);
        break;
    }
    // 17 and 5 have no common factor, so the negated values are spread over all five cases.
    if (i % 17 == 0) value = -value;
    check.all(value);
  }
}

TEST(NumberFormatCrossCheck, KnotsOfOrdinarySize) {
  Checker check;
  auto& engine = generator();
  std::uniform_real_distribution<double> range(-1000.0, 1000.0);
  std::uniform_int_distribution<int> ages(-100, 1000);
  std::uniform_int_distribution<int> counts(1, 99);
  for (int i = 0; i < kRandomPerClass; ++i) {
    double value = 0;
    switch (i % 4) {
      case 0:
        value = range(engine);
        break;
      case 1:
        value = static_cast<double>(ages(engine));
        break;
      case 2:  // equidistant knots: first age + k * (range / (count - 1))
      {
        const double first = static_cast<double>(ages(engine));
        // ages goes down to -100, so adding 101 keeps the range at 1 or more and the step
        // positive. The multiplier below runs from -2 to 96, which also gives knots before the
        // first age.
        const double dk =
            static_cast<double>(ages(engine) + 101) / static_cast<double>(counts(engine));
        value = first + static_cast<double>(counts(engine) - 3) * dk;
        break;
      }
      default:
        value = static_cast<double>(ages(engine)) / 10.0;
        break;
    }
    check.all(value);
  }
}

TEST(NumberFormatCrossCheck, ExactTiesAtEightDecimals) {
  // j / 512 with odd j lies exactly halfway between two multiples of 10^-8.
  Checker check;
  // The step is even, so j stays odd at either stride. Values stay below 1000, where three digits
  // before the point still fit F12.8 without a sign; from -100 downwards the minus makes the field
  // overflow.
  for (int j = 1; j < 1000 * 512; j += 2 * kTieStride) {
    const double value = j / 512.0;
    check.f12_8(value);
    check.f12_8(-value);
    check.f12_8(below(value));
    check.f12_8(above(value));
  }
  // And the other fields around such ties.
  for (int j = 1; j < 4096; j += 2) {
    check.decimal_field(j / 512.0, 12, 8);
    // Odd quarters end in .25 or .75 and are ties at one decimal. The odd halves further down end
    // in .5, which one decimal shows exactly, so they must come out unrounded.
    check.decimal_field(j / 4.0, 8, 1);
    check.decimal_field(-j / 4.0, 8, 1);
    check.decimal_field(j / 2.0, 8, 1);
    check.decimal_field(-j / 2.0, 8, 1);
  }
}

TEST(NumberFormatCrossCheck, ExactTiesOfTheSignificantDigits) {
  // n * 2^-k with n odd has exactly k decimals, the last of them 5. With 10^e <= value <
  // 10^(e+1) it has k + e + 1 significant digits, a tie at one digit fewer.
  Checker check;
  int ties = 0;
  // The compact style shows 16 digits and the padded one 17, so each has its own set of ties.
  for (const int shown : {16, 17}) {
    for (int e = -30; e <= 15; ++e) {
      // This k makes the value one digit longer than shown. With shown = 16 and e = 0, k is 16 and
      // n = 65537 gives 1.0000152587890625: 17 digits, the last a 5.
      const int k = shown - e;
      if (k < 1 || k > 1074) continue;
      const double low = std::pow(10.0, e);
      const double first = std::ceil(std::ldexp(low, k));
      const double last = std::ldexp(low * 10.0, k);
      // Up to 2^53 every integer is a double; beyond it the odd ones are not, and n must be odd to
      // give a tie.
      if (first >= 9007199254740992.0) continue;
      double n = std::fmod(first, 2.0) == 0 ? first + 1 : first;
      for (int taken = 0; taken < 400 && n < last; ++taken, n += 2) {
        const double value = std::ldexp(n, -k);
        // The reference itself confirms the ties, because low comes from pow and the ends of the
        // range may be slightly off. The count checked at the end shows that the construction
        // really produced them.
        ties += round_significant(exact_decimal(value), shown).size() == 2 ? 1 : 0;
        check.list_forms(value);
        check.list_forms(-value);
      }
      const double top = std::min(std::floor(last), 9007199254740992.0);
      for (double m = top - 1; m > first && m > top - 800; m -= 2) {
        if (std::fmod(m, 2.0) != 0) check.list_forms(std::ldexp(m, -k));
      }
    }
  }
  EXPECT_GT(check.checked(), 10000);
  EXPECT_GT(ties, 5000);
}

TEST(NumberFormatCrossCheck, BoundariesBetweenTheForms) {
  Checker check;
  // 0.1 is the lower end of the fixed form in both styles, 1e16 and 1e17 are the upper ends of the
  // compact and the padded one. Around 1e-99 and 1e100 the compact exponent changes between two
  // and three digits.
  const double boundaries[] = {0.1, 1.0, 10.0, 1e15, 1e16, 1e17, 1e-5, 1e-99, 1e-100, 1e99, 1e100};
  for (const double boundary : boundaries) {
    double value = boundary;
    for (int step = 0; step < 64; ++step)
      value = below(value);
    // Starting 64 doubles below the boundary, 128 steps cover those 64, the boundary itself and 63
    // doubles above it.
    for (int step = 0; step < 128; ++step, value = above(value)) {
      check.all(value);
      check.all(-value);
    }
  }
  for (int k = -323; k <= 308; ++k) {
    const double value = largest_below_power_of_ten(k);
    // Four neighbouring doubles straddle the power of ten. Those just below it test whether a
    // carry such as 9.99... to 10 moves the exponent or the point correctly.
    for (const double v : {value, below(value), above(value), above(above(value))}) {
      check.all(v);
      check.all(-v);
    }
  }
}

TEST(NumberFormatCrossCheck, SubnormalsZerosAndExtremes) {
  Checker check;
  // The values around 999.999999995 decide in F12.8 between 999.99999999, which fills the field,
  // and 1000.00000000, which overflows it. Those around 0.000000005 decide between zero and one
  // unit of the last decimal.
  const double special[] = {
      0.0,
      -0.0,
      std::numeric_limits<double>::denorm_min(),
      2 * std::numeric_limits<double>::denorm_min(),
      3 * std::numeric_limits<double>::denorm_min(),
      below(std::numeric_limits<double>::min()),
      std::numeric_limits<double>::min(),
      above(std::numeric_limits<double>::min()),
      std::numeric_limits<double>::max(),
      below(std::numeric_limits<double>::max()),
      std::numeric_limits<double>::epsilon(),
      static_cast<double>(std::numeric_limits<std::int32_t>::max()),
      static_cast<double>(std::numeric_limits<std::int32_t>::min()),
      static_cast<double>(std::numeric_limits<std::int32_t>::max()) + 1,
      9007199254740992.0,
      9007199254740993.0,
      99999999999999984.0,
      999.5,
      999.99999999,
      999.999999995,
      below(999.999999995),
      above(999.999999995),
      0.000000005,
      below(0.000000005),
      above(0.000000005),
      1e-8,
      below(1.0),
      0.99999999999999994,
  };
  for (const double value : special) {
    check.all(value);
    check.all(-value);
  }
  auto& engine = generator();
  for (int i = 0; i < kRandomPerClass / 12; ++i) {
    // The mask clears the sign and the exponent bits and leaves a random fraction, so the result
    // is a subnormal or, if no bit is set, zero.
    const double value = from_bits(engine() & ((std::uint64_t{1} << 52) - 1));
    check.all(value);
    check.all(-value);
  }
}

TEST(NumberFormatCrossCheck, OtherFieldWidths) {
  struct Field {
    int width;
    int decimals;
    double scale;
  };
  // The scales put the values near the limit of each field, so fitting texts, texts that lose the
  // zero before the point and overflows all occur.
  const Field fields[] = {{12, 8, 1.0}, {10, 8, 1.0},   {9, 8, 1.0},     {11, 8, 1.0},
                          {8, 3, 1e4},  {20, 15, 10.0}, {25, 17, 1e3},   {7, 1, 1e5},
                          {3, 1, 10.0}, {2, 1, 1.0},    {30, 20, 1e-10}, {40, 30, 1e5}};
  Checker check;
  auto& engine = generator();
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const Field& f : fields) {
    for (int i = 0; i < kRandomPerClass / 50; ++i) {
      // Every other value may go up to a tenth beyond the scale. In F3.1 with scale 10 that yields
      // numbers from 10 upwards, which need four columns.
      const double value = unit(engine) * ((i & 1) != 0 ? f.scale : f.scale * 1.1);
      check.decimal_field(value, f.width, f.decimals);
    }
    // With one decimal 9.96 carries to 10.0 and so becomes too wide for three columns, although
    // its own whole part has one digit.
    for (const double value : {0.0, -0.0, 0.5, -0.5, 0.05, -0.05, 0.95, -0.95, 9.96, -9.96}) {
      check.decimal_field(value, f.width, f.decimals);
    }
  }
}

// Fields that no layout of the program has, but that the decimal item defines all the same:
// no decimals ("F5.0" of 3 is "   3.", the point included) and texts longer than usual
// ("F600.550" of 0.5 fits its 600 columns).
TEST(NumberFormatCrossCheck, FieldsWithoutDecimalsAndVeryLongFields) {
  EXPECT_EQ(program_decimal(3.0, 5, 0, true), "   3.");
  EXPECT_EQ(program_decimal(0.25, 5, 0, true), "   0.");
  // -2.5 is a tie without decimals and goes to the even 2, keeping its sign and the point.
  EXPECT_EQ(program_decimal(-2.5, 5, 0, true), "  -2.");
  // The text is "0.5" and 549 zeros, 552 characters, so 48 blanks fill the 600 columns.
  EXPECT_EQ(program_decimal(0.5, 600, 550, true),
            std::string(48, ' ') + "0.5" + std::string(549, '0'));
  Checker check;
  for (const double value : {3.0, 0.25, -0.25, 2.5, 3.5, -7.5, 12345.6, 0.0, -0.0, 99999.5}) {
    check.decimal_field(value, 5, 0);
    check.decimal_field(value, 8, 0);
    check.decimal_field(value, 2, 0);
  }
  // 1e300 has 301 digits before the point: with 550 decimals it overflows 600 columns, with 300
  // decimals it needs 602 and fits in 1000. 1e-300 shows its first nonzero digit only at the 300th
  // decimal.
  for (const double value : {0.5, -0.5, 1.0 / 3, 1e300, -1e300, 1e-300}) {
    check.decimal_field(value, 600, 550);
    check.decimal_field(value, 1000, 300);
    check.decimal_field(value, 10000, 5000);
  }
}

}  // namespace
}  // namespace veltrano
