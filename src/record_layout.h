// Record layouts such as "(a,t30,1h=,i8)": parsed once into a list of items, then used to
// lay out any number of lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record_items.h"

namespace veltrano {

struct LayoutItem {
  enum class Kind { kText, kTab, kLiteral, kBlank, kInteger, kDecimal };

  Kind kind;
  int repeat = 1;    // integer and decimal items: how many fields in a row
  int number = 0;    // tab: the column; blank: the count; integer and decimal: the width
  int decimals = 0;  // decimal items
  std::string literal;
};

class RecordLayout {
 public:
  // Nothing when `text` is not a layout of the kinds above.
  static std::optional<RecordLayout> parse(std::string_view text);
  // For the program's own layouts, which are known to be well formed.
  static RecordLayout of(std::string_view text);

  const std::vector<LayoutItem>& items() const { return items_; }

 private:
  std::vector<LayoutItem> items_;
};

// Appends the line (or lines, when the items outnumber the layout) that `layout` makes of
// `items`, each followed by `line_end`. A negative decimal that shows only zeros keeps its
// minus sign when `signed_zero` is set. False, with `out` unchanged, when an item does not
// match the layout item that takes it.
bool append_fixed_record(std::string& out, const RecordLayout& layout, std::span<const Item> items,
                         bool signed_zero, std::string_view line_end);

// Replaces `text[first, first + width)` with `value` laid out by the one integer item of
// `layout` ("(i1)", "(i2)"), where width is that item's width.
void write_into_text(std::string& text, std::size_t first, const RecordLayout& layout,
                     std::int32_t value);

}  // namespace veltrano
