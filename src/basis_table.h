// The table of B-spline basis values of every degree up to the spline degree at every age,
// by the Cox-de Boor recursion.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "profile.h"
#include "table.h"

namespace veltrano {

// Where the evaluation by local spans did its arithmetic: for each age the knot interval k
// that holds it (t(k) <= x < t(k+1); -1 below the first knot, ntot - 1 from the last on), and
// which zeros of degree `ideg` above that interval are negative.
struct LocalSpans {
  std::vector<std::int32_t> interval;         // per age
  std::vector<unsigned char> negative_above;  // per knot index
};

// The knot indices [first, last) of the values of one degree and one age.
struct KnotRange {
  std::int32_t first;
  std::int32_t last;
};

// mm(i, p, j) for knot index i, degree p and age index j, all from 0; the knot index varies
// fastest, then the degree, then the age.
class BasisTable {
 public:
  BasisTable(Table<double> values, std::int32_t ntot, std::int32_t ideg, LocalSpans spans = {})
      : values_(std::move(values)), ntot_(ntot), ideg_(ideg), spans_(std::move(spans)) {}

  std::int32_t ideg() const { return ideg_; }
  std::span<const double> values() const { return values_.span(); }
  double at(std::int32_t i, std::int32_t p, std::int32_t j) const {
    return values_[offset(p, j) + static_cast<std::size_t>(i)];
  }
  // The `count` values of degree `p` at age `j` from knot index 0: one contiguous run.
  std::span<const double> run(std::int32_t p, std::int32_t j, std::int32_t count) const {
    return {values_.data() + offset(p, j), static_cast<std::size_t>(count)};
  }

  // The values of degree `ideg` at age `j`, among its first `count` knot indices, that may be
  // anything: those outside the range are zeros, +0 below it and from its end on the zero of
  // negative_zero_above(). Without local spans the range is all `count`.
  KnotRange worked_out(std::int32_t j, std::int32_t count) const {
    if (spans_.interval.empty()) return {0, count};
    const std::int32_t k = spans_.interval[static_cast<std::size_t>(j)];
    const std::int32_t last = std::clamp(k + 1, 0, count);
    return {std::min(std::max(0, k - ideg_), last), last};
  }
  bool negative_zero_above(std::int32_t i) const {
    return !spans_.negative_above.empty() &&
           spans_.negative_above[static_cast<std::size_t>(i)] != 0;
  }

 private:
  std::size_t offset(std::int32_t p, std::int32_t j) const {
    const auto ntot = static_cast<std::size_t>(ntot_);
    return static_cast<std::size_t>(p) * ntot +
           static_cast<std::size_t>(j) * ntot * static_cast<std::size_t>(ideg_ + 1);
  }

  Table<double> values_;
  std::int32_t ntot_;
  std::int32_t ideg_;
  LocalSpans spans_;
};

BasisTable evaluate_basis(std::int32_t ideg, std::span<const std::int32_t> ages,
                          std::span<const double> tvec, const Profile& profile);

// The same table with the arithmetic at every knot index of every age: the plain recursion,
// against which the faster evaluation is checked.
BasisTable evaluate_basis_everywhere(std::int32_t ideg, std::span<const std::int32_t> ages,
                                     std::span<const double> tvec, const Profile& profile);

// Ends the run with the fault for unusable input when a value that the output file would show
// (degree `ideg`, the first `nrr` of each age) is not a finite number, naming the first one.
void require_finite_values(const BasisTable& table, std::span<const std::int32_t> ages,
                           std::int32_t nrr);

}  // namespace veltrano
