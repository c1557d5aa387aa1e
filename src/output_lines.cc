#include "output_lines.h"

#include <stdexcept>
#include <vector>

#include "number_format.h"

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

OutputLines::OutputLines(const RecordLayout& layout, std::int32_t nrr, const BasisTable& table,
                         bool signed_zero, std::string_view line_end)
    : nrr_(static_cast<std::size_t>(nrr)), signed_zero_(signed_zero) {
  const auto& items = layout.items();
  if (items.size() != 2 || items[0].kind != LayoutItem::Kind::kDecimal || items[0].repeat != nrr ||
      items[1].kind != LayoutItem::Kind::kInteger || items[1].repeat != 1) {
    throw std::logic_error("the output file's lines need a layout of decimals and an integer");
  }
  width_ = items[0].number;
  decimals_ = items[0].decimals;
  age_width_ = items[1].number;
  std::vector<double> zeros(nrr_, 0.0);
  below_ = line_of(layout, zeros, signed_zero, line_end);
  for (std::size_t i = 0; i < nrr_; ++i) {
    if (table.negative_zero_above(static_cast<std::int32_t>(i))) zeros[i] = -0.0;
  }
  above_ = line_of(layout, zeros, signed_zero, line_end);
}

void OutputLines::append(std::string& out, std::span<const double> values, KnotRange worked_out,
                         std::int32_t age) const {
  const auto first = static_cast<std::size_t>(worked_out.first);
  const auto last = static_cast<std::size_t>(worked_out.last);
  const auto width = static_cast<std::size_t>(width_);
  const std::size_t start = out.size();
  out.append(below_.data(), first * width);
  out.append(above_.data() + first * width, above_.size() - first * width);
  char* line = out.data() + start;
  for (std::size_t i = first; i < last; ++i) {
    write_decimal_field(line + i * width, values[i], width_, decimals_, signed_zero_);
  }
  write_integer_field(line + nrr_ * width, age, age_width_);
}

}  // namespace veltrano
