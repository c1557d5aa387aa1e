// The degree of the spline and the list of ages: from the options, "ages.dat" or answers.
#pragma once

#include <cstdint>
#include <span>

#include "run_context.h"
#include "table.h"

namespace veltrano {

struct AgeList {
  Table<std::int32_t> iiage;  // the ages; the first `nages` slots are used
  std::int32_t nages = 0;

  std::span<const std::int32_t> used() const {
    return iiage.span().first(static_cast<std::size_t>(nages));
  }
  std::int32_t first() const { return iiage[0]; }
  std::int32_t last() const { return iiage[static_cast<std::size_t>(nages) - 1]; }
};

// The degree, 1 to 3: the one "-d" gave, or else the answer to the degree prompt; stops when
// the answer lies outside 1 to 3.
std::int32_t take_degree(const RunSettings& settings, RunContext& context);

// Reads the ages from "ages.dat", or generates them from a typed-in range: with "-a", or when
// there is no "ages.dat".
AgeList obtain_ages(const RunSettings& settings, RunContext& context);

}  // namespace veltrano
