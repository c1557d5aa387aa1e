// The lines of the output file, laid out as their record layout "(nnf12.8,i8)" lays them out,
// from a ready line of zero fields: only the values that the evaluation worked out are
// formatted, and the zeros around them are copied with their signs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "basis_table.h"
#include "record_layout.h"

namespace veltrano {

class OutputLines {
 public:
  // `layout` holds `nrr` decimal fields and then one integer field; the signs of the zeros
  // come from `table`. Takes every buffer that the lines need, so that none is asked for
  // once the output file exists.
  OutputLines(const RecordLayout& layout, std::int32_t nrr, const BasisTable& table,
              bool signed_zero, std::string_view line_end);

  // Appends the line of the `nrr` values of an age and the age, its line end included.
  // `worked_out` lies within the `nrr` values; outside it the values must be the zeros that
  // `table` says they are.
  void append(std::string& out, std::span<const double> values, KnotRange worked_out,
              std::int32_t age) const;

 private:
  std::size_t nrr_;
  int width_;
  int decimals_;
  int age_width_;
  bool signed_zero_;
  std::string below_;  // a line of +0 fields: the zeros below the values worked out
  std::string above_;  // the zeros above them, each with its sign
};

}  // namespace veltrano
