// The lines of the output file, laid out as their record layout "(nnf12.8,i8)" lays them out,
// from a ready line of zero fields: only the values that the evaluation worked out are
// formatted, and the zeros around them are copied with their signs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basis_table.h"

namespace veltrano {

// The record layout of a line of the output file: `nrr` decimal fields, then the age.
std::string output_line_layout(std::int32_t nrr);

class OutputLines {
 public:
  // The lines of the first `nrr` values of degree `ideg` of `table`, which must outlive the
  // lines; the signs of the zeros come from the table. Takes every buffer that the lines need,
  // so that none is asked for once the output file exists.
  OutputLines(const BasisTable& table, std::int32_t nrr, bool signed_zero,
              std::string_view line_end);

  // Appends the line of age index `j`, whose age is `age`, its line end included.
  void append(std::string& out, std::int32_t j, std::int32_t age) const;

 private:
  const BasisTable& table_;
  std::int32_t nrr_;
  int width_;
  int decimals_;
  int age_width_;
  bool signed_zero_;
  std::string below_;  // a line of +0 fields: the zeros below the values worked out
  std::string above_;  // the zeros above them, each with its sign
};

}  // namespace veltrano
