// The evaluation that does the arithmetic only around the interval of each age must give the
// table of the plain recursion bit for bit, negative zeros included.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "basis_table.h"
#include "platform.h"
#include "profile.h"

namespace veltrano {
namespace {

struct Case {
  std::int32_t ideg;
  std::vector<std::int32_t> ages;
  std::vector<double> tvec;
};

// Knots as the program builds them: equidistant with auxiliary knots, or clamped user knots,
// some of them repeated; ages inside, on and outside the knots, in any order.
Case random_case(std::mt19937_64& random) {
  Case c;
  c.ideg = std::uniform_int_distribution<std::int32_t>(1, 3)(random);
  const int nknots = std::uniform_int_distribution<int>(1, 12)(random);
  const std::int32_t low = std::uniform_int_distribution<std::int32_t>(-50, 50)(random);
  const std::int32_t high = low + std::uniform_int_distribution<std::int32_t>(0, 60)(random);
  std::vector<double> knots;
  if (random() % 2 == 0) {
    const double dk = (high - low) / static_cast<double>(std::max(nknots - 1, 1));
    for (int i = 0; i < nknots; ++i)
      knots.push_back(i * dk + low);
    for (int i = c.ideg; i >= 1; --i)
      c.tvec.push_back(low - i * dk);
    c.tvec.insert(c.tvec.end(), knots.begin(), knots.end());
    for (int i = 1; i <= c.ideg; ++i)
      c.tvec.push_back(i * dk + high);
  } else {
    std::uniform_int_distribution<int> knot(low - 5, high + 5);
    for (int i = 0; i < nknots; ++i)
      knots.push_back(knot(random) + static_cast<int>(random() % 4) * 0.25);
    std::sort(knots.begin(), knots.end());
    c.tvec.assign(static_cast<std::size_t>(c.ideg), knots.front());
    c.tvec.insert(c.tvec.end(), knots.begin(), knots.end());
    c.tvec.insert(c.tvec.end(), static_cast<std::size_t>(c.ideg), knots.back());
  }
  std::uniform_int_distribution<std::int32_t> age(low - 10, high + 10);
  const int nages = std::uniform_int_distribution<int>(1, 20)(random);
  for (int j = 0; j < nages; ++j)
    c.ages.push_back(age(random));
  return c;
}

void expect_same_tables(const Case& c, const Profile& profile) {
  const BasisTable fast = evaluate_basis(c.ideg, c.ages, c.tvec, profile);
  const BasisTable plain = evaluate_basis_everywhere(c.ideg, c.ages, c.tvec, profile);
  const auto a = fast.values();
  const auto b = plain.values();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(a[k]), std::bit_cast<std::uint64_t>(b[k]))
        << "element " << k << " of degree " << c.ideg << ": " << a[k] << " against " << b[k];
  }
}

// What the table says of the values of degree `ideg` outside the range it worked out: +0
// below it, and from its end on the zero of negative_zero_above().
void expect_zeros_outside_the_range(const Case& c, const Profile& profile) {
  const BasisTable table = evaluate_basis(c.ideg, c.ages, c.tvec, profile);
  const auto ntot = static_cast<std::int32_t>(c.tvec.size());
  for (std::int32_t j = 0; j < static_cast<std::int32_t>(c.ages.size()); ++j) {
    const KnotRange range = table.worked_out(j, ntot - c.ideg);
    ASSERT_LE(0, range.first);
    ASSERT_LE(range.last, ntot);
    for (std::int32_t i = 0; i < ntot; ++i) {
      if (i >= range.first && i < range.last) continue;
      const double zero = i >= range.last && table.negative_zero_above(i) ? -0.0 : 0.0;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(table.at(i, c.ideg, j)),
                std::bit_cast<std::uint64_t>(zero))
          << "knot index " << i << " at age " << c.ages[static_cast<std::size_t>(j)] << ", range "
          << range.first << " to " << range.last;
    }
  }
}

// `expect` on `count` random cases for each profile, under its floating-point environment.
void on_random_cases(std::uint64_t seed, int count, void (*expect)(const Case&, const Profile&)) {
  std::mt19937_64 random(seed);
  for (const Profile* profile : {&linux_profile(), &windows_profile()}) {
    const FloatEnvironment environment(profile->tiny_operands_as_zero);
    for (int n = 0; n < count; ++n)
      expect(random_case(random), *profile);
  }
}

TEST(BasisLocalSpans, MatchThePlainRecursionBitForBit) {
  on_random_cases(20261221, 3000, expect_same_tables);
}

TEST(BasisLocalSpans, ZerosOutsideTheRangeWorkedOut) {
  on_random_cases(20270104, 2000, expect_zeros_outside_the_range);
}

// Knots out of order, or so close together that a quotient could overflow, take the plain
// recursion; the result is the same table either way.
TEST(BasisLocalSpans, KnotsOutsideTheirAssumptions) {
  const std::vector<Case> cases = {
      {2, {0, 5, 15, 25}, {0, 0, 0, 30, 10, 20, 20, 20}},
      {1, {0, 1, 2}, {0, 0, 0x1p-1000, 3, 3}},
      {3, {-1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    expect_same_tables(c, linux_profile());
}

}  // namespace
}  // namespace veltrano
