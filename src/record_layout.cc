#include "record_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "number_format.h"

namespace veltrano {
namespace {

// Counts, widths and columns beyond this are refused, so that no layout asks for absurd lines.
constexpr int kLargestNumber = 10000;

// Walks a layout text; blanks are passed over everywhere but inside literals.
class LayoutScanner {
 public:
  explicit LayoutScanner(std::string_view text) : text_(text) {}

  char peek() {
    skip_blanks();
    return at_end() ? '\0'
                    : static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_])));
  }
  void advance() { ++pos_; }
  bool at_end() const { return pos_ >= text_.size(); }

  // Digits, possibly with blanks among them; nothing when there is no digit.
  std::optional<int> number() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + (text_[pos_] - '0');
      if (value > kLargestNumber) return -1;
      advance();
    }
    return static_cast<int>(value);
  }

  // The n characters of a literal, blanks included.
  std::optional<std::string> raw(int n) {
    if (text_.size() - pos_ < static_cast<std::size_t>(n)) return std::nullopt;
    std::string literal(text_.substr(pos_, static_cast<std::size_t>(n)));
    pos_ += static_cast<std::size_t>(n);
    return literal;
  }

 private:
  void skip_blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ')
      ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

bool positive(const std::optional<int>& n) {
  return n && *n >= 1;
}

std::optional<LayoutItem> parse_item(LayoutScanner& scan) {
  const std::optional<int> count = scan.number();
  if (count && *count < 1) return std::nullopt;
  const char letter = scan.peek();
  scan.advance();
  LayoutItem item{};
  switch (letter) {
    case 'a':
      if (count) return std::nullopt;
      item.kind = LayoutItem::Kind::kText;
      return item;
    case 't': {
      if (count) return std::nullopt;
      const auto column = scan.number();
      if (!positive(column)) return std::nullopt;
      item.kind = LayoutItem::Kind::kTab;
      item.number = *column;
      return item;
    }
    case 'x':
      if (!count) return std::nullopt;
      item.kind = LayoutItem::Kind::kBlank;
      item.number = *count;
      return item;
    case 'h': {
      if (!count) return std::nullopt;
      auto literal = scan.raw(*count);
      if (!literal) return std::nullopt;
      item.kind = LayoutItem::Kind::kLiteral;
      item.literal = std::move(*literal);
      return item;
    }
    case 'i': {
      const auto width = scan.number();
      if (!positive(width)) return std::nullopt;
      item.kind = LayoutItem::Kind::kInteger;
      item.repeat = count.value_or(1);
      item.number = *width;
      return item;
    }
    case 'f': {
      const auto width = scan.number();
      if (!positive(width) || scan.peek() != '.') return std::nullopt;
      scan.advance();
      const auto decimals = scan.number();
      if (!decimals || *decimals < 0) return std::nullopt;
      item.kind = LayoutItem::Kind::kDecimal;
      item.repeat = count.value_or(1);
      item.number = *width;
      item.decimals = *decimals;
      return item;
    }
    default:
      return std::nullopt;
  }
}

bool takes_an_item(const LayoutItem& item) {
  return item.kind == LayoutItem::Kind::kText || item.kind == LayoutItem::Kind::kInteger ||
         item.kind == LayoutItem::Kind::kDecimal;
}

// Hands out the items of a write one at a time; an array of doubles counts as its elements.
class ItemFeed {
 public:
  explicit ItemFeed(std::span<const Item> items) : items_(items) { skip_empty_arrays(); }

  bool empty() const { return index_ >= items_.size(); }
  const Item& current() const { return items_[index_]; }
  // Up to `most` doubles of the current array, from the current element on; empty when the
  // current item is not an array.
  std::span<const double> double_run(std::size_t most) const {
    const Item& item = current();
    if (item.kind != Item::Kind::kDoubles) return {};
    return item.reals.subspan(element_, std::min(most, item.reals.size() - element_));
  }
  // Passes over `count` elements of the current array; the last of them ends it.
  void skip_elements(std::size_t count) {
    element_ += count - 1;
    next();
  }
  void next() {
    if (current().kind == Item::Kind::kDoubles && ++element_ < current().reals.size()) return;
    element_ = 0;
    ++index_;
    skip_empty_arrays();
  }

 private:
  void skip_empty_arrays() {
    while (index_ < items_.size() && items_[index_].kind == Item::Kind::kDoubles &&
           items_[index_].reals.empty()) {
      ++index_;
    }
  }

  std::span<const Item> items_;
  std::size_t index_ = 0;
  std::size_t element_ = 0;
};

// One line under construction at the end of an output buffer. Characters go to the current
// column, over anything written there before; columns skipped over become blanks.
class LineBuilder {
 public:
  LineBuilder(std::string& out) : out_(out), start_(out.size()) {}

  char* reserve(std::size_t width) {
    const std::size_t end = start_ + column_ + width;
    if (out_.size() < end) out_.resize(end, ' ');
    char* at = out_.data() + start_ + column_;
    column_ += width;
    return at;
  }
  void put(std::string_view text) { std::memcpy(reserve(text.size()), text.data(), text.size()); }
  void move_to(std::size_t column) { column_ = column; }
  void skip(std::size_t count) { column_ += count; }

 private:
  std::string& out_;
  std::size_t start_;
  std::size_t column_ = 0;
};

// Lays out one field from the next item; false when the item does not suit the field.
bool lay_out_field(LineBuilder& line, const LayoutItem& field, ItemFeed& feed, bool signed_zero) {
  const Item& item = feed.current();
  switch (field.kind) {
    case LayoutItem::Kind::kText:
      if (item.kind != Item::Kind::kText) return false;
      line.put(item.text);
      break;
    case LayoutItem::Kind::kInteger:
      if (item.kind != Item::Kind::kInteger) return false;
      write_integer_field(line.reserve(static_cast<std::size_t>(field.number)), item.integer,
                          field.number);
      break;
    default:  // arrays of doubles come as runs (lay_out_decimals)
      if (item.kind != Item::Kind::kDouble) return false;
      write_decimal_field(line.reserve(static_cast<std::size_t>(field.number)), item.real,
                          field.number, field.decimals, signed_zero);
      break;
  }
  feed.next();
  return true;
}

// A run of decimal fields from one array, such as the values of a line of the output file,
// laid out in one go.
void lay_out_decimals(LineBuilder& line, const LayoutItem& field, std::span<const double> values,
                      bool signed_zero) {
  const auto width = static_cast<std::size_t>(field.number);
  char* at = line.reserve(values.size() * width);
  for (double value : values) {
    at = write_decimal_field(at, value, field.number, field.decimals, signed_zero);
  }
}

void lay_out_position(LineBuilder& line, const LayoutItem& item) {
  switch (item.kind) {
    case LayoutItem::Kind::kTab:
      line.move_to(static_cast<std::size_t>(item.number - 1));
      break;
    case LayoutItem::Kind::kBlank:
      line.skip(static_cast<std::size_t>(item.number));
      break;
    default:
      line.put(item.literal);
      break;
  }
}

// One pass over the layout, ending where the items run out. False on a mismatch.
bool lay_out_line(std::string& out, const RecordLayout& layout, ItemFeed& feed, bool signed_zero) {
  LineBuilder line(out);
  for (const LayoutItem& item : layout.items()) {
    if (!takes_an_item(item)) {
      lay_out_position(line, item);
      continue;
    }
    for (int r = 0; r < item.repeat;) {
      if (feed.empty()) return true;
      const auto run = item.kind == LayoutItem::Kind::kDecimal
                           ? feed.double_run(static_cast<std::size_t>(item.repeat - r))
                           : std::span<const double>();
      if (run.empty()) {
        if (!lay_out_field(line, item, feed, signed_zero)) return false;
        ++r;
        continue;
      }
      lay_out_decimals(line, item, run, signed_zero);
      feed.skip_elements(run.size());
      r += static_cast<int>(run.size());
    }
  }
  return true;
}

}  // namespace

std::optional<RecordLayout> RecordLayout::parse(std::string_view text) {
  LayoutScanner scan(text);
  if (scan.peek() != '(') return std::nullopt;
  scan.advance();
  RecordLayout layout;
  if (scan.peek() == ')') {
    scan.advance();
    return scan.peek() == '\0' && scan.at_end() ? std::optional(layout) : std::nullopt;
  }
  for (;;) {
    auto item = parse_item(scan);
    if (!item) return std::nullopt;
    layout.items_.push_back(std::move(*item));
    const char next = scan.peek();
    scan.advance();
    if (next == ')') break;
    if (next != ',') return std::nullopt;
  }
  if (scan.peek() != '\0' || !scan.at_end()) return std::nullopt;
  return layout;
}

RecordLayout RecordLayout::of(std::string_view text) {
  auto layout = parse(text);
  if (!layout) throw std::logic_error("malformed record layout: " + std::string(text));
  return std::move(*layout);
}

bool append_fixed_record(std::string& out, const RecordLayout& layout, std::span<const Item> items,
                         bool signed_zero, std::string_view line_end) {
  const std::size_t original_size = out.size();
  bool any_field = false;
  for (const LayoutItem& item : layout.items())
    any_field = any_field || takes_an_item(item);
  ItemFeed feed(items);
  if (!feed.empty() && !any_field) return false;
  do {
    if (!lay_out_line(out, layout, feed, signed_zero)) {
      out.resize(original_size);
      return false;
    }
    out.append(line_end);
  } while (!feed.empty());
  return true;
}

void write_into_text(std::string& text, std::size_t first, const RecordLayout& layout,
                     std::int32_t value) {
  const LayoutItem& item = layout.items().at(0);
  const auto width = static_cast<std::size_t>(item.number);
  if (item.kind != LayoutItem::Kind::kInteger || first + width > text.size()) {
    throw std::logic_error("write into a text needs one integer item that fits the text");
  }
  write_integer_field(text.data() + first, value, item.number);
}

}  // namespace veltrano
