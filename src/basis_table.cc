#include "basis_table.h"

#include <limits>
#include <string>

#include "run_end.h"

namespace veltrano {
namespace {

constexpr std::uint64_t kLargestTable = (std::uint64_t{1} << 61) - 1;

Table<double> allocate_table(std::int32_t ideg, std::size_t nages, std::size_t ntot,
                             const Profile& profile) {
  // At most 2^31 * 4 * 2^31 elements: no overflow in 64 bits.
  const std::uint64_t count = std::uint64_t{ntot} * static_cast<std::uint64_t>(ideg + 1) * nages;
  if (count > kLargestTable) {
    const std::string size = std::to_string(count) + " elements";
    if (profile.tests_table_size) {
      throw Fault(FaultKind::kTableTooLarge, "the basis table is too large to size: " + size);
    }
    throw Fault(FaultKind::kOutOfMemory, "out of memory for the basis table (" + size + ")");
  }
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(double)) {
    throw Fault(FaultKind::kOutOfMemory,
                "out of memory for the basis table (" + std::to_string(count) + " elements)");
  }
  return Table<double>::allocate(static_cast<std::size_t>(count), "the basis table");
}

}  // namespace

// With t the knots, x an age and B(i,p) the value of degree p at knot index i:
//   B(i,0) = 1 when t(i) <= x < t(i+1), else 0
//   B(i,p) = (x - t(i)) / (t(i+p) - t(i)) * B(i,p-1)
//          + (t(i+p+1) - x) / (t(i+p+1) - t(i+1)) * B(i+1,p-1)
// where a term over a span of no length is dropped. The first term is assigned and the second
// added to it, so that the signs of zeros come out as the table's readers expect.
BasisTable evaluate_basis(std::int32_t ideg, std::span<const std::int32_t> ages,
                          std::span<const double> tvec, const Profile& profile) {
  const std::size_t ntot = tvec.size();
  const std::size_t nages = ages.size();
  const auto degrees = static_cast<std::size_t>(ideg) + 1;
  Table<double> values = allocate_table(ideg, nages, ntot, profile);
  double* mm = values.data();
  const double* t = tvec.data();

  for (std::size_t j = 0; j < nages; ++j) {
    const double x = ages[j];
    double* row = mm + j * ntot * degrees;
    for (std::size_t i = 0; i + 1 < ntot; ++i) {
      if (t[i] <= x && x < t[i + 1]) row[i] = 1.0;
    }
  }
  for (std::size_t p = 1; p <= static_cast<std::size_t>(ideg); ++p) {
    for (std::size_t j = 0; j < nages; ++j) {
      const double x = ages[j];
      double* row = mm + j * ntot * degrees + p * ntot;
      const double* lower = row - ntot;
      for (std::size_t i = 0; i + p < ntot; ++i) {
        if (t[i + p] > t[i]) row[i] = ((x - t[i]) / (t[i + p] - t[i])) * lower[i];
        if (i + p + 1 < ntot && t[i + p + 1] > t[i + 1]) {
          row[i] = row[i] + ((t[i + p + 1] - x) / (t[i + p + 1] - t[i + 1])) * lower[i + 1];
        }
      }
    }
  }
  return BasisTable(std::move(values), static_cast<std::int32_t>(ntot), ideg);
}

}  // namespace veltrano
