#include "free_form.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "report_quote.h"

namespace veltrano {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `word` must be given in lower case, since only `text` is folded.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != word[i]) return false;
  }
  return true;
}

// The value of a string of decimal digits, saturated just above the 32-bit range; nothing when
// the string is empty or holds anything but digits.
std::optional<std::int64_t> digits_value(std::string_view digits) {
  constexpr std::int64_t kCeiling = std::int64_t{1} << 32;
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    if (value < kCeiling) value = value * 10 + (c - '0');
  }
  return value;
}

// The infinity or NaN that a text, with or without its sign, names; nothing for any other text
// (at once for one that starts like a number).
std::optional<double> special_value(std::string_view text, bool extended) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view word =
      !text.empty() && (text[0] == '+' || text[0] == '-') ? text.substr(1) : text;
  if (word.empty() || is_digit(word[0]) || word[0] == '.') return std::nullopt;
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(word, "inf") || (extended && equals_ignoring_case(word, "infinity"))) {
    return sign * std::numeric_limits<double>::infinity();
  }
  const bool nan_with_text = extended && word.size() >= 5 && word.back() == ')' &&
                             equals_ignoring_case(word.substr(0, 4), "nan(");
  if (equals_ignoring_case(word, "nan") || nan_with_text) {
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
  }
  return std::nullopt;
}

// A decimal number scanned into its parts before it is converted.
struct ScannedDouble {
  bool negative = false;
  std::string_view whole;     // digits before the point
  std::string_view fraction;  // digits after it
  std::int64_t exponent = 0;
};

std::optional<ScannedDouble> scan_double(std::string_view text) {
  ScannedDouble number;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') number.negative = text[i++] == '-';
  auto digits_from = [&](std::size_t start) {
    while (i < text.size() && is_digit(text[i]))
      ++i;
    return text.substr(start, i - start);
  };
  number.whole = digits_from(i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    number.fraction = digits_from(i);
  }
  if (number.whole.empty() && number.fraction.empty()) return std::nullopt;
  if (i == text.size()) return number;
  // An exponent: a letter E, D or Q with an optional sign, or a sign alone.
  if (std::string_view("eEdDqQ").find(text[i]) != std::string_view::npos) ++i;
  bool negative_exponent = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
  const std::string_view exponent = digits_from(i);
  if (exponent.empty() || i != text.size()) return std::nullopt;
  const std::int64_t magnitude = *digits_value(exponent);
  number.exponent = negative_exponent ? -magnitude : magnitude;
  return number;
}

// The power of ten just above the magnitude of a nonzero number: 10^(p-1) <= |x| < 10^p.
std::int64_t decimal_order(const ScannedDouble& number) {
  // convert() asks only after a range error, so a nonzero digit exists in one of the parts.
  // "123.4" gives 3; "0.00123" has two zeros before its first nonzero fraction digit and gives -2,
  // as 10^-3 <= 0.00123 < 10^-2.
  const auto first = number.whole.find_first_not_of('0');
  if (first != std::string_view::npos) {
    return static_cast<std::int64_t>(number.whole.size() - first) + number.exponent;
  }
  const auto first_in_fraction = number.fraction.find_first_not_of('0');
  return number.exponent - static_cast<std::int64_t>(first_in_fraction);
}

// A number of at most 15 significant digits whose power of ten is exact as a double (10^22 at
// most) converts with one correctly rounded multiplication or division: the nearest double,
// as the general conversion gives it, without building a text. Nothing otherwise.
std::optional<double> convert_exactly(const ScannedDouble& number) {
  constexpr std::size_t kMostDigits = 15;  // below 2^53: the digits are an exact double
  constexpr std::int64_t kLargestExactPower = 22;
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t digits = 0;
  std::size_t count = 0;
  auto take = [&](std::string_view part) {
    for (char c : part) {
      if (count == 0 && c == '0') continue;  // leading zeros
      if (++count > kMostDigits) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  if (!take(number.whole) || !take(number.fraction)) return std::nullopt;
  const std::int64_t power = number.exponent - static_cast<std::int64_t>(number.fraction.size());
  double value = static_cast<double>(digits);
  if (digits != 0) {
    if (power > kLargestExactPower || power < -kLargestExactPower) return std::nullopt;
    const double scale = kPowers[static_cast<std::size_t>(power < 0 ? -power : power)];
    value = power < 0 ? value / scale : value * scale;
  }
  return number.negative ? -value : value;
}

double convert(const ScannedDouble& number) {
  if (const auto exact = convert_exactly(number)) return *exact;
  std::string normal;
  normal.reserve(number.whole.size() + number.fraction.size() + 16);
  normal += number.whole.empty() ? "0" : number.whole;
  normal += '.';
  normal += number.fraction;
  normal += 'e';
  normal += std::to_string(number.exponent);
  double value = 0;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the doubles: an infinity; below the smallest: a zero.
    value = decimal_order(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return number.negative ? -value : value;
}

}  // namespace

ReadStatus parse_integer(std::string_view text, std::int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const auto magnitude = digits_value(text.substr(first));
  if (!magnitude) return ReadStatus::kNotANumber;
  const std::int64_t signed_value = negative ? -*magnitude : *magnitude;
  if (signed_value < std::numeric_limits<std::int32_t>::min() ||
      signed_value > std::numeric_limits<std::int32_t>::max()) {
    return ReadStatus::kOutOfRange;
  }
  value = static_cast<std::int32_t>(signed_value);
  return ReadStatus::kOk;
}

ReadStatus parse_double(std::string_view text, bool extended_words, double& value) {
  if (text.empty()) return ReadStatus::kNotANumber;
  if (const auto special = special_value(text, extended_words)) {
    value = *special;
    return ReadStatus::kOk;
  }
  const auto scanned = scan_double(text);
  if (!scanned) return ReadStatus::kNotANumber;
  // The exponent is saturated as it is scanned, so the normalized text stays short.
  value = convert(*scanned);
  return ReadStatus::kOk;
}

bool reads_as_double(std::string_view text, bool extended_words) {
  if (text.empty()) return false;
  return special_value(text, extended_words) || scan_double(text);
}

namespace {

// The characters that end an item, one flag per byte.
using ByteFlags = std::array<bool, 256>;

constexpr ByteFlags item_terminators(bool semicolon_separates) {
  ByteFlags flags{};
  for (const char c : {' ', '\t', ',', '/'})
    flags[static_cast<unsigned char>(c)] = true;
  flags[static_cast<unsigned char>(';')] = semicolon_separates;
  return flags;
}

constexpr ByteFlags kTerminators = item_terminators(false);
constexpr ByteFlags kTerminatorsWithSemicolon = item_terminators(true);

}  // namespace

bool FreeFormRead::is_terminator(char c) const {
  const ByteFlags& terminators = semicolon_separates_ ? kTerminatorsWithSemicolon : kTerminators;
  return terminators[static_cast<unsigned char>(c)];
}

void FreeFormRead::keep_failed_item(std::string_view item) {
  failed_item_ = item.substr(0, kMostQuotedBytes + 1);
}

// On kItem, pos_ stands on the item's first character. In "1,,3" the first comma closes item 1
// through after_item_ and the second one reports a null value. The flag survives a line end, so a
// comma opening the next line still closes the item before it.
FreeFormRead::Seek FreeFormRead::seek() {
  for (;;) {
    if (ended_) return Seek::kEnded;
    if (!have_line_) {
      if (!source_.next_line(line_)) return Seek::kEndOfInput;
      have_line_ = true;
      pos_ = 0;
    }
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
      ++pos_;
    if (pos_ == line_.size()) {
      have_line_ = false;  // a line end separates like a blank
      continue;
    }
    const char c = line_[pos_];
    if (c == ',' || (c == ';' && semicolon_separates_)) {
      ++pos_;
      if (after_item_) {
        after_item_ = false;  // the comma that ends the item before
        continue;
      }
      return Seek::kNull;
    }
    if (c == '/') {
      // The flag stays set for the life of this read, so later items keep their values too.
      ended_ = true;
      return Seek::kEnded;
    }
    return Seek::kItem;
  }
}

ReadStatus FreeFormRead::next_item(std::string_view& text) {
  if (repeats_left_ > 0) {
    --repeats_left_;
    text = repeated_;
    return ReadStatus::kOk;
  }
  text = {};
  switch (seek()) {
    case Seek::kEndOfInput:
      return ReadStatus::kEndOfInput;
    case Seek::kNull:
      after_item_ = false;
      return ReadStatus::kOk;
    case Seek::kEnded:
      return ReadStatus::kOk;
    case Seek::kItem:
      break;
  }
  const std::size_t start = pos_;
  std::size_t star = std::string_view::npos;  // the first asterisk, from the item's start
  for (; pos_ < line_.size() && !is_terminator(line_[pos_]); ++pos_) {
    if (line_[pos_] == '*' && star == std::string_view::npos) star = pos_ - start;
  }
  const std::string_view token = line_.substr(start, pos_ - start);
  after_item_ = true;
  const auto counted =
      star == std::string_view::npos ? std::nullopt : digits_value(token.substr(0, star));
  if (!counted) {
    text = token;
    return ReadStatus::kOk;
  }
  const std::int64_t count = *counted;
  if (count == 0 || count > std::numeric_limits<std::int32_t>::max()) {
    keep_failed_item(token);
    return count == 0 ? ReadStatus::kZeroRepeatCount : ReadStatus::kOutOfRange;
  }
  repeated_ = token.substr(star + 1);
  repeats_left_ = count - 1;
  text = repeated_;
  return ReadStatus::kOk;
}

template <class Parse>
ReadStatus FreeFormRead::read_item(Parse parse) {
  stored_ = false;
  std::string_view text;
  ReadStatus status = next_item(text);
  if (status != ReadStatus::kOk || text.empty()) return status;
  status = parse(text);
  if (status != ReadStatus::kOk) keep_failed_item(text);
  stored_ = status == ReadStatus::kOk;
  return status;
}

ReadStatus FreeFormRead::integer(std::int32_t& variable) {
  return read_item([&](std::string_view text) { return parse_integer(text, variable); });
}

ReadStatus FreeFormRead::real(double& variable) {
  return read_item(
      [&](std::string_view text) { return parse_double(text, extended_words_, variable); });
}

ReadStatus FreeFormRead::skip_real() {
  return read_item([&](std::string_view text) {
    return reads_as_double(text, extended_words_) ? ReadStatus::kOk : ReadStatus::kNotANumber;
  });
}

}  // namespace veltrano
