// The table of B-spline basis values of every degree up to the spline degree at every age,
// by the Cox-de Boor recursion.
#pragma once

#include <cstdint>
#include <span>

#include "profile.h"
#include "table.h"

namespace veltrano {

// mm(i, p, j) for knot index i, degree p and age index j, all from 0; the knot index varies
// fastest, then the degree, then the age.
class BasisTable {
 public:
  BasisTable(Table<double> values, std::int32_t ntot, std::int32_t ideg)
      : values_(std::move(values)), ntot_(ntot), ideg_(ideg) {}

  std::int32_t ideg() const { return ideg_; }
  std::span<const double> values() const { return values_.span(); }
  double at(std::int32_t i, std::int32_t p, std::int32_t j) const {
    return values_[offset(p, j) + static_cast<std::size_t>(i)];
  }
  // The `count` values of degree `p` at age `j` from knot index 0: one contiguous run.
  std::span<const double> run(std::int32_t p, std::int32_t j, std::int32_t count) const {
    return {values_.data() + offset(p, j), static_cast<std::size_t>(count)};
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
