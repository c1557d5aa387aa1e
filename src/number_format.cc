#include "number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrano {
namespace {

char* fill(char* out, std::size_t count, char c) {
  std::memset(out, c, count);
  return out + count;
}

char* copy(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// `text` right-justified in `width` columns; the text must fit.
char* right_justify(char* out, std::string_view text, std::size_t width) {
  out = fill(out, width - text.size(), ' ');
  return copy(out, text);
}

std::string_view special_word(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

// The significant digits of a nonzero finite magnitude, correctly rounded, and the decimal
// exponent of the first of them: magnitude ~ d.ddd * 10^exponent.
struct Digits {
  char digits[20];
  int count;
  int exponent;
};

Digits significant_digits(double magnitude, int count) {
  char buffer[40];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                              std::chars_format::scientific, count - 1);
  Digits d{};
  d.count = count;
  const char* p = buffer;
  d.digits[0] = *p++;
  if (count > 1) ++p;  // the point
  std::memcpy(d.digits + 1, p, static_cast<std::size_t>(count - 1));
  p += count - 1;
  ++p;  // 'e'
  const bool negative = *p++ == '-';
  int exponent = 0;
  std::from_chars(p, result.ptr, exponent);
  d.exponent = negative ? -exponent : exponent;
  return d;
}

// Fixed form: all significant digits, the point placed by the exponent (which is at least -1).
char* write_fixed_digits(char* out, const Digits& d) {
  if (d.exponent < 0) {
    out = copy(out, "0.");
    return copy(out, std::string_view(d.digits, static_cast<std::size_t>(d.count)));
  }
  const auto before_point = static_cast<std::size_t>(d.exponent + 1);
  out = copy(out, std::string_view(d.digits, before_point));
  *out++ = '.';
  return copy(out, std::string_view(d.digits + before_point,
                                    static_cast<std::size_t>(d.count) - before_point));
}

char* write_exponent_digits(char* out, const Digits& d, int min_exponent_digits) {
  *out++ = d.digits[0];
  *out++ = '.';
  out = copy(out, std::string_view(d.digits + 1, static_cast<std::size_t>(d.count - 1)));
  *out++ = 'E';
  *out++ = d.exponent < 0 ? '-' : '+';
  char exponent[8];
  auto end = std::to_chars(exponent, exponent + sizeof exponent, std::abs(d.exponent)).ptr;
  const auto length = static_cast<int>(end - exponent);
  if (length < min_exponent_digits)
    out = fill(out, static_cast<std::size_t>(min_exponent_digits - length), '0');
  return copy(out, std::string_view(exponent, end));
}

// Integers in 11 columns; doubles in 25: fixed form right-justified in 20 columns and 5
// blanks, or exponent form right-justified in all 25.
char* write_padded_double(char* out, double value) {
  char text[kListNumberCapacity];
  char* end = text;
  if (!std::isfinite(value)) return right_justify(out, special_word(value), 25);
  const double magnitude = std::fabs(value);
  if (std::signbit(value)) *end++ = '-';
  if (magnitude == 0) {
    end = copy(end, "0.0000000000000000");
  } else if (magnitude >= 0.1 && magnitude < 1e17) {
    end = write_fixed_digits(end, significant_digits(magnitude, 17));
  } else {
    end = write_exponent_digits(end, significant_digits(magnitude, 17), 3);
    return right_justify(out, std::string_view(text, end), 25);
  }
  out = right_justify(out, std::string_view(text, end), 20);
  return fill(out, 5, ' ');
}

char* write_compact_double(char* out, double value) {
  if (!std::isfinite(value)) return copy(out, special_word(value));
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return copy(out, "0.000000000000000E+00");
  if (value < 0) *out++ = '-';
  const Digits d = significant_digits(magnitude, 16);
  if (magnitude >= 0.1 && magnitude < 1e16) return write_fixed_digits(out, d);
  return write_exponent_digits(out, d, 2);
}

// A positive zero in a field: blanks, "0." and the decimals, one copy out of a template for
// fields of up to 32 blanks and 32 decimals.
char* write_zero_field(char* out, std::size_t columns, std::size_t decimals) {
  static constexpr std::size_t kRoom = 32;
  static constexpr std::string_view kTemplate =
      "                                0.00000000000000000000000000000000";
  const std::size_t blanks = columns - decimals - 2;
  if (blanks <= kRoom && decimals <= kRoom) {
    std::memcpy(out, kTemplate.data() + kRoom - blanks, columns);
    return out + columns;
  }
  out = fill(out, blanks, ' ');
  out = copy(out, "0.");
  return fill(out, decimals, '0');
}

// For a magnitude below 10^9 and 1 to 9 decimals, which hold every field of the output file:
// the magnitude times 10^decimals, rounded to an integer with a tie to the even one, worked out
// exactly. The double is m * 2^-s there with s > 0, so m * 10^decimals fits 128 bits and the
// rounding is a shift.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

std::optional<std::uint64_t> scaled_exactly(double magnitude, int decimals) {
  if (!(magnitude < 1e9) || decimals < 1 || decimals > 9) return std::nullopt;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased_exponent = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int shift = 1074;  // magnitude = mantissa * 2^-shift
  if (biased_exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    shift = 1075 - biased_exponent;
  }
  const Wide product = static_cast<Wide>(mantissa) * kPowersOfTen[decimals];
  if (shift > 100) return 0;  // the product, below 2^83, is below half of 2^shift
  const Wide unit = static_cast<Wide>(1) << shift;
  auto quotient = static_cast<std::uint64_t>(product >> shift);
  const Wide remainder = product & (unit - 1);
  const Wide half = unit >> 1;
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// Writes the fixed form of a scaled integer backwards, ending just before `end`: its digits, the
// point and its decimals, with a minus sign in front when `minus`. Returns the first character.
inline char* write_scaled_backwards(char* end, std::uint64_t scaled, int decimals, bool minus) {
  const std::uint64_t power = kPowersOfTen[decimals];
  auto whole = static_cast<std::uint32_t>(scaled / power);
  auto fraction = static_cast<std::uint32_t>(scaled % power);
  char* begin = end;
  int left = decimals;
  for (; left >= 2; left -= 2, fraction /= 100) {
    begin -= 2;
    std::memcpy(begin, kDigitPairs + 2 * (fraction % 100), 2);
  }
  if (left == 1) *--begin = static_cast<char>('0' + fraction);
  *--begin = '.';
  do {
    *--begin = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (minus) *--begin = '-';
  return begin;
}

// Copies `count` bytes, at most 32, by two fixed-size copies that may overlap, without a call.
char* copy_short(char* out, const char* from, std::size_t count) {
  const auto copy_pair = [&](auto block) {
    constexpr std::size_t kSize = sizeof block;
    std::memcpy(&block, from, kSize);
    std::memcpy(out, &block, kSize);
    std::memcpy(&block, from + count - kSize, kSize);
    std::memcpy(out + count - kSize, &block, kSize);
  };
  struct Sixteen {
    char bytes[16];
  };
  if (count >= 16) {
    copy_pair(Sixteen{});
  } else if (count >= 8) {
    copy_pair(std::uint64_t{});
  } else {
    for (std::size_t i = 0; i < count; ++i)
      out[i] = from[i];
  }
  return out + count;
}

// The fixed form of `value` with `decimals` decimals, built from the exact scaled integer at the
// end of `room`, which holds blanks before it: the digits, the point and the decimals, with a
// minus sign in front of a negative value unless it shows only zeros and `signed_zero` is off.
// Nothing where that integer is not at hand.
constexpr std::size_t kExactRoom = 32;  // below 10^9 with at most 9 decimals: 20 characters
std::optional<std::string_view> exact_fixed_form(double value, int decimals, bool signed_zero,
                                                 char (&room)[kExactRoom]) {
  const auto scaled = scaled_exactly(std::fabs(value), decimals);
  if (!scaled) return std::nullopt;
  const bool minus = std::signbit(value) && (*scaled != 0 || signed_zero);
  std::memcpy(room, "                                ", kExactRoom);
  char* end = room + kExactRoom;
  // Eight decimals, those of the output file, as a constant: the digit loop unrolled.
  const char* begin = decimals == 8 ? write_scaled_backwards(end, *scaled, 8, minus)
                                    : write_scaled_backwards(end, *scaled, decimals, minus);
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The same form by conversion, for any value and number of decimals, written into
// [first, last); nothing when it needs more room.
std::optional<std::string_view> converted_fixed_form(double value, int decimals, char* first,
                                                     char* last) {
  // The conversion leaves out the point when there are no decimals: keep room for it.
  auto result = std::to_chars(first, last - 1, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return std::nullopt;
  if (decimals == 0) *result.ptr++ = '.';
  return std::string_view(first, static_cast<std::size_t>(result.ptr - first));
}

bool shows_only_zeros(std::string_view text) {
  return text.find_first_not_of("-0.") == std::string_view::npos;
}

// Lays out a fixed form in its field: right-justified, the minus sign of a value that shows
// only zeros dropped unless `signed_zero`, a leading zero given up when that makes it fit, and
// asterisks when nothing does.
char* lay_out_fixed(char* out, std::string_view shown, std::size_t columns, bool signed_zero) {
  if (!signed_zero && shown.front() == '-' && shows_only_zeros(shown)) shown.remove_prefix(1);
  if (shown.size() > columns) {
    // Below 1 in magnitude, the zero before the point is the first thing to give way.
    const std::size_t zero = shown.front() == '-' ? 1 : 0;
    if (shown.size() != columns + 1 || shown.substr(zero, 2) != "0.") {
      return fill(out, columns, '*');
    }
    if (zero == 1) *out++ = '-';
    return copy(out, shown.substr(zero + 1));
  }
  return right_justify(out, shown, columns);
}

// A decimal field of any width and number of decimals, by conversion. What fits shows at most
// width + 1 characters, a leading zero that gives way included, and one more for a minus sign
// that goes with a zero: the conversion needs no more room than that.
char* write_converted_field(char* out, double value, std::size_t columns, int decimals,
                            bool signed_zero) {
  char small[512];
  std::vector<char> large;
  char* text = small;
  const std::size_t room = columns + 3;
  if (room > sizeof small) {
    large.resize(room);
    text = large.data();
  }
  const auto fixed = converted_fixed_form(value, decimals, text, text + room);
  if (!fixed) return fill(out, columns, '*');
  return lay_out_fixed(out, *fixed, columns, signed_zero);
}

}  // namespace

char* write_integer_field(char* out, std::int32_t value, int width) {
  char text[16];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  const auto length = static_cast<int>(end - text);
  if (length > width) return fill(out, static_cast<std::size_t>(width), '*');
  return right_justify(out, std::string_view(text, end), static_cast<std::size_t>(width));
}

char* write_decimal_field(char* out, double value, int width, int decimals, bool signed_zero) {
  const auto columns = static_cast<std::size_t>(width);
  // Most values of a basis table are exact zeros: lay those out without any conversion.
  if (std::bit_cast<std::uint64_t>(value) == 0 && width >= decimals + 2) {
    return write_zero_field(out, columns, static_cast<std::size_t>(decimals));
  }
  if (!std::isfinite(value)) {
    const std::string_view word = special_word(value);
    if (word.size() > columns) return fill(out, columns, '*');
    return right_justify(out, word, columns);
  }
  char room[kExactRoom];
  if (const auto fixed = exact_fixed_form(value, decimals, signed_zero, room)) {
    // Fitting with its leading zero, the form and the blanks before it are one copy.
    if (fixed->size() <= columns && columns <= kExactRoom) {
      return copy_short(out, room + kExactRoom - columns, columns);
    }
    return lay_out_fixed(out, *fixed, columns, signed_zero);
  }
  return write_converted_field(out, value, columns, decimals, signed_zero);
}

char* write_list_integer(char* out, std::int32_t value, ListStyle style) {
  if (style == ListStyle::kPaddedFields) return write_integer_field(out, value, 11);
  return std::to_chars(out, out + kListNumberCapacity, value).ptr;
}

char* write_list_double(char* out, double value, ListStyle style) {
  if (style == ListStyle::kPaddedFields) return write_padded_double(out, value);
  return write_compact_double(out, value);
}

}  // namespace veltrano
