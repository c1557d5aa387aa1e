/*
 * Produces the lines of the output file, each with `nrr` basis values and then the age. The
 * constructor formats two complete lines of zeros once, and append splices them and overwrites
 * only the fields that were worked out, plus the age. This relies on fixed field widths, which the
 * constructor takes from the layout text.
 */
#include "output_lines.h"

#include <stdexcept>
#include <vector>

#include "number_format.h"
#include "record_layout.h"

namespace veltrano {
namespace {

// The line that `layout` makes of `values` and the age 0.
std::string line_of(const RecordLayout& layout, const std::vector<double>& values, bool signed_zero,
                    std::string_view line_end) {
  std::string line;
  const Item items[] = {Item(std::span<const double>(values)), Item(std::int32_t{0})};
  if (!append_fixed_record(line, layout, items, signed_zero, line_end)) {
    throw std::logic_error("the layout of the output file does not take its items");
  }
  return line;
}

}  // namespace

std::string output_line_layout(std::int32_t nrr) {
  static const RecordLayout two_digits = RecordLayout::of("(i2)");
  std::string fmt = "(00f12.8,i8)";
  // The number replaces the two zeros after the parenthesis: 42 gives "(42f12.8,i8)". Two columns
  // hold no more than 99.
  write_into_text(fmt, 1, two_digits, nrr);
  return fmt;
}

OutputLines::OutputLines(const BasisTable& table, std::int32_t nrr, bool signed_zero,
                         std::string_view line_end)
    : table_(table), nrr_(nrr), signed_zero_(signed_zero) {
  const RecordLayout layout = RecordLayout::of(output_line_layout(nrr));
  const auto& items = layout.items();
  width_ = items[0].number;
  decimals_ = items[0].decimals;
  age_width_ = items[1].number;
  std::vector<double> zeros(static_cast<std::size_t>(nrr), 0.0);
  below_ = line_of(layout, zeros, signed_zero, line_end);
  // `below_` is already made, so these negative zeros show up in `above_` alone.
  for (std::int32_t i = 0; i < nrr; ++i) {
    if (table.negative_zero_above(i)) zeros[static_cast<std::size_t>(i)] = -0.0;
  }
  above_ = line_of(layout, zeros, signed_zero, line_end);
}

void OutputLines::append(std::string& out, std::int32_t j, std::int32_t age) const {
  const KnotRange worked_out = table_.worked_out(j, nrr_);
  const double* values = table_.run(table_.ideg(), j, nrr_).data();
  const auto first = static_cast<std::size_t>(worked_out.first);
  const auto last = static_cast<std::size_t>(worked_out.last);
  const auto width = static_cast<std::size_t>(width_);
  const std::size_t start = out.size();
  out.append(below_.data(), first * width);
  out.append(above_.data() + first * width, above_.size() - first * width);
  // Taken after both appends, since they may move the buffer. With `first` = 2 and a width of 12,
  // bytes 0 to 23 came from `below_` and the rest, line end included, from `above_`.
  char* line = out.data() + start;
  for (std::size_t i = first; i < last; ++i) {
    write_decimal_field(line + i * width, values[i], width_, decimals_, signed_zero_);
  }
  write_integer_field(line + static_cast<std::size_t>(nrr_) * width, age, age_width_);
}

}  // namespace veltrano
