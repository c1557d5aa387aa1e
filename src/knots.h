// The knot vector: the user's knots from the "knots" file, clamped at both ends, or knots
// placed equidistantly over the ages with auxiliary knots outside them.
#pragma once

#include <cstdint>

#include "ages.h"
#include "run_context.h"
#include "table.h"

namespace veltrano {

// More basis functions than this do not fit the name and the lines of the output file.
inline constexpr std::int32_t kMostBasisFunctions = 99;

// What the knot stage decides.
struct KnotVector {
  Table<double> kvec;        // the knots proper
  Table<double> tvec;        // the extended vector: `ideg` knots, kvec, `ideg` knots
  std::int32_t nknots = 0;   // the number of knots proper
  std::int32_t nrr = 0;      // the number of basis functions
  bool equidistant = false;  // placed over the ages ("-eq", or no "knots" file)
};

// The knots from the "knots" file, unless "-eq" asks for equidistant knots or there is no such
// file; echoes the extended vector when verbose.
KnotVector obtain_knots(const RunSettings& settings, std::int32_t ideg, const AgeList& ages,
                        RunContext& context);

}  // namespace veltrano
