#include "basis_table.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "platform.h"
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
  Table<double> table = Table<double>::allocate(static_cast<std::size_t>(count), "the basis table");
  // The evaluation touches every page of the table; fault them in at once.
  prefault(table.data(), table.size() * sizeof(double));
  return table;
}

// The knot tests and spans of one degree p, which do not depend on the age.
struct DegreeSpans {
  std::vector<double> left;   // t(i+p) - t(i)
  std::vector<double> right;  // t(i+p+1) - t(i+1)
  std::vector<unsigned char> has_left;
  std::vector<unsigned char> has_right;

  DegreeSpans(const double* t, std::size_t ntot, std::size_t p)
      : left(ntot - p), right(ntot - p), has_left(ntot - p), has_right(ntot - p) {
    const std::size_t count = ntot - p;
    for (std::size_t i = 0; i < count; ++i) {
      has_left[i] = t[i + p] > t[i];
      left[i] = t[i + p] - t[i];
      has_right[i] = i + p + 1 < ntot && t[i + p + 1] > t[i + 1];
      right[i] = has_right[i] ? t[i + p + 1] - t[i + 1] : 0.0;
    }
  }
};

// Knots that never decrease and whose quotients in the recursion stay far from overflow. Over
// them, the values of an age outside the p + 1 knot indices around its interval are zeros
// whose signs do not depend on the age: below that interval every one is +0, as the zero fill
// left it; above it, where x < t(i) makes the first quotient negative and the second positive,
// B(i,p) is -0 exactly when its first term is taken on a +0 of degree p - 1 and any second term
// adds a -0. Only the values around the interval then need the arithmetic.
bool knots_allow_local_spans(std::span<const double> t, std::int32_t ideg) {
  constexpr double kLargestKnot = 0x1p60;     // with ages below 2^31: differences below 2^61
  constexpr double kSmallestSpan = 0x1p-900;  // so every quotient stays below 2^961
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!(std::fabs(t[i]) <= kLargestKnot)) return false;
    if (i + 1 < t.size() && !(t[i] <= t[i + 1])) return false;
  }
  for (std::size_t p = 1; p <= static_cast<std::size_t>(ideg); ++p) {
    for (std::size_t i = 0; i + p < t.size(); ++i) {
      const double span = t[i + p] - t[i];
      if (span > 0 && span < kSmallestSpan) return false;
    }
  }
  return true;
}

// The knot index k with t(k) <= x < t(k+1) over knots that never decrease: -1 below the first
// knot, ntot - 1 from the last knot on.
std::ptrdiff_t interval_of(std::span<const double> t, double x) {
  return std::upper_bound(t.begin(), t.end(), x) - t.begin() - 1;
}

void degree_zero(const double* t, std::size_t ntot, double x, double* row) {
  for (std::size_t i = 0; i + 1 < ntot; ++i) {
    if (t[i] <= x && x < t[i + 1]) row[i] = 1.0;
  }
}

// B(i,p) for the knot indices first to last - 1.
void degree_values(const double* t, const DegreeSpans& spans, std::size_t p, double x,
                   const double* __restrict lower, double* __restrict row, std::size_t first,
                   std::size_t last) {
  const double* left = spans.left.data();
  const double* right = spans.right.data();
  for (std::size_t i = first; i < last; ++i) {
    double value = 0.0;  // the zero fill
    if (spans.has_left[i]) value = ((x - t[i]) / left[i]) * lower[i];
    if (spans.has_right[i]) value = value + ((t[i + p + 1] - x) / right[i]) * lower[i + 1];
    row[i] = value;
  }
}

// Above the interval of an age: the knot indices whose value of degree p is -0, from those of
// degree p - 1 (`lower_negative`, one flag per knot index).
std::vector<unsigned char> negative_zeros_above(const DegreeSpans& spans,
                                                const std::vector<unsigned char>& lower_negative) {
  std::vector<unsigned char> negative(lower_negative.size(), 0);
  for (std::size_t i = 0; i < spans.left.size(); ++i) {
    if (!spans.has_left[i]) continue;           // +0, whatever a second term adds
    const bool first = lower_negative[i] == 0;  // a negative quotient times the lower zero
    negative[i] = first && (!spans.has_right[i] || lower_negative[i + 1] != 0);
  }
  return negative;
}

// Every value of every degree at every age, age by age within each degree.
void evaluate_everywhere(std::span<const double> t, std::size_t ideg,
                         std::span<const std::int32_t> ages, double* mm) {
  const std::size_t ntot = t.size();
  const std::size_t age_stride = ntot * (ideg + 1);
  for (std::size_t j = 0; j < ages.size(); ++j) {
    degree_zero(t.data(), ntot, ages[j], mm + j * age_stride);
  }
  for (std::size_t p = 1; p <= ideg; ++p) {
    const DegreeSpans spans(t.data(), ntot, p);
    for (std::size_t j = 0; j < ages.size(); ++j) {
      double* row = mm + j * age_stride + p * ntot;
      degree_values(t.data(), spans, p, ages[j], row - ntot, row, 0, spans.left.size());
    }
  }
}

// What the evaluation by local spans needs of one degree p: its knot tests and spans, and
// the knot indices whose value of degree p is -0 above the interval of an age.
struct LocalDegree {
  DegreeSpans spans;
  std::vector<std::size_t> negative_at;
};

// The same table, with the arithmetic only around the interval of each age. An age's values of
// every degree are worked out together, while its part of the table is in the cache.
LocalSpans evaluate_local_spans(std::span<const double> t, std::size_t ideg,
                                std::span<const std::int32_t> ages, double* mm) {
  const std::size_t ntot = t.size();
  const std::size_t age_stride = ntot * (ideg + 1);
  std::vector<LocalDegree> degrees;
  std::vector<unsigned char> negative(ntot, 0);  // above the interval, degree 0: all +0
  for (std::size_t p = 1; p <= ideg; ++p) {
    LocalDegree degree{DegreeSpans(t.data(), ntot, p), {}};
    negative = negative_zeros_above(degree.spans, negative);
    for (std::size_t i = 0; i < ntot; ++i) {
      if (negative[i] != 0) degree.negative_at.push_back(i);
    }
    degrees.push_back(std::move(degree));
  }
  LocalSpans local;
  local.interval.resize(ages.size());
  for (std::size_t j = 0; j < ages.size(); ++j) {
    // At most ntot - 1, which is a 32-bit count.
    local.interval[j] = static_cast<std::int32_t>(interval_of(t, ages[j]));
    const std::ptrdiff_t k = local.interval[j];
    double* row = mm + j * age_stride;
    if (k >= 0 && static_cast<std::size_t>(k) + 1 < ntot) row[k] = 1.0;
    for (std::size_t p = 1; p <= ideg; ++p) {
      const LocalDegree& degree = degrees[p - 1];
      row += ntot;
      const auto count = static_cast<std::ptrdiff_t>(degree.spans.left.size());
      const auto first =
          static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, k - static_cast<std::ptrdiff_t>(p)));
      const auto last = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k + 1, 0, count));
      if (first < last)
        degree_values(t.data(), degree.spans, p, ages[j], row - ntot, row, first, last);
      for (const std::size_t i : degree.negative_at) {
        if (static_cast<std::ptrdiff_t>(i) > k) row[i] = -0.0;
      }
    }
  }
  local.negative_above = std::move(negative);
  return local;
}

// True when one of `values` is an infinity or not a number. Branch-free, so that the run of an
// age is looked at in one sweep: the exponent bits of such a value are all ones, and adding
// one unit of the exponent's lowest bit carries into the sign bit exactly then.
bool any_not_finite(std::span<const double> values) {
  constexpr std::uint64_t kExponent = std::uint64_t{0x7ff} << 52;
  constexpr std::uint64_t kExponentUnit = std::uint64_t{1} << 52;
  std::uint64_t carries = 0;
  for (const double value : values) {
    carries |= (std::bit_cast<std::uint64_t>(value) & kExponent) + kExponentUnit;
  }
  return (carries >> 63) != 0;
}

}  // namespace

void require_finite_values(const BasisTable& table, std::span<const std::int32_t> ages,
                           std::int32_t nrr) {
  for (std::size_t j = 0; j < ages.size(); ++j) {
    // Outside the values worked out there are only zeros.
    const KnotRange range = table.worked_out(static_cast<std::int32_t>(j), nrr);
    const auto values = table.run(table.ideg(), static_cast<std::int32_t>(j), nrr)
                            .subspan(static_cast<std::size_t>(range.first),
                                     static_cast<std::size_t>(range.last - range.first));
    if (!any_not_finite(values)) continue;
    const auto first = std::find_if(values.begin(), values.end(),
                                    [](double value) { return !std::isfinite(value); });
    unusable("basis function " + std::to_string(range.first + (first - values.begin()) + 1) +
             " at the age " + std::to_string(ages[j]) +
             " is not a finite number: the knots are too close together for the range of the "
             "ages");
  }
}

// With t the knots, x an age and B(i,p) the value of degree p at knot index i:
//   B(i,0) = 1 when t(i) <= x < t(i+1), else 0
//   B(i,p) = (x - t(i)) / (t(i+p) - t(i)) * B(i,p-1)
//          + (t(i+p+1) - x) / (t(i+p+1) - t(i+1)) * B(i+1,p-1)
// where a term over a span of no length is dropped. The first term is assigned and the second
// added to it, so that the signs of zeros come out as the table's readers expect.
BasisTable evaluate_basis_everywhere(std::int32_t ideg, std::span<const std::int32_t> ages,
                                     std::span<const double> tvec, const Profile& profile) {
  Table<double> values = allocate_table(ideg, ages.size(), tvec.size(), profile);
  evaluate_everywhere(tvec, static_cast<std::size_t>(ideg), ages, values.data());
  return BasisTable(std::move(values), static_cast<std::int32_t>(tvec.size()), ideg);
}

BasisTable evaluate_basis(std::int32_t ideg, std::span<const std::int32_t> ages,
                          std::span<const double> tvec, const Profile& profile) {
  if (!knots_allow_local_spans(tvec, ideg))
    return evaluate_basis_everywhere(ideg, ages, tvec, profile);
  Table<double> values = allocate_table(ideg, ages.size(), tvec.size(), profile);
  LocalSpans spans =
      evaluate_local_spans(tvec, static_cast<std::size_t>(ideg), ages, values.data());
  return BasisTable(std::move(values), static_cast<std::int32_t>(tvec.size()), ideg,
                    std::move(spans));
}

}  // namespace veltrano
