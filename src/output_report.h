// The end of a run: the output file, one line of basis values per age, and the closing report.
#pragma once

#include <cstdint>

#include "ages.h"
#include "basis_table.h"
#include "knots.h"
#include "run_context.h"

namespace veltrano {

void write_output_and_report(std::int32_t ideg, const AgeList& ages, const KnotVector& knots,
                             const BasisTable& table, RunContext& context);

}  // namespace veltrano
