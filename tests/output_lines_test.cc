// The lines of the output file from ready lines of zero fields must be the lines that the
// record layout makes of the whole table, byte for byte, in both deliverables: negative zeros,
// the fields around each age's interval and the age field included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "basis_table.h"
#include "output_lines.h"
#include "platform.h"
#include "record_layout.h"
#include "run_harness.h"

namespace veltrano::testing {
namespace {

struct Case {
  std::int32_t ideg = 1;
  std::vector<std::int32_t> ages;
  std::vector<double> tvec;
};

// Equidistant knots with auxiliary knots, or clamped user knots with repeats and fractions;
// from 2 knots to as many as the output file holds; ages inside, on and outside the knots,
// a few of them too wide for their field.
Case random_case(std::mt19937_64& random) {
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  Case c;
  c.ideg = pick(1, 3);
  const int nknots = pick(0, 3) == 0 ? pick(2, 100 - c.ideg) : pick(2, 12);
  const int low = pick(-60, 60);
  const int high = low + pick(1, 400);
  if (pick(0, 1) == 0) {
    const double dk = (high - low) / static_cast<double>(nknots - 1);
    for (int i = -c.ideg; i < nknots + c.ideg; ++i)
      c.tvec.push_back(i * dk + low);
  } else {
    std::vector<double> knots;
    for (int i = 0; i < nknots; ++i)
      knots.push_back(pick(low, high) + pick(0, 3) * 0.25);
    std::sort(knots.begin(), knots.end());
    c.tvec.assign(static_cast<std::size_t>(c.ideg), knots.front());
    c.tvec.insert(c.tvec.end(), knots.begin(), knots.end());
    c.tvec.insert(c.tvec.end(), static_cast<std::size_t>(c.ideg), knots.back());
  }
  const int nages = pick(1, 30);
  for (int j = 0; j < nages; ++j)
    c.ages.push_back(pick(0, 40) == 0 ? pick(-2000000000, 2000000000) : pick(low - 10, high + 10));
  if (pick(0, 1) == 0) std::sort(c.ages.begin(), c.ages.end());
  return c;
}

// The lines that the record layout makes of `table`.
std::string general_lines(const BasisTable& table, const Case& c, std::int32_t nrr,
                          const Profile& profile) {
  const RecordLayout layout = RecordLayout::of(output_line_layout(nrr));
  std::string out;
  for (std::size_t j = 0; j < c.ages.size(); ++j) {
    const auto index = static_cast<std::int32_t>(j);
    const Item items[] = {Item(table.run(c.ideg, index, nrr)), Item(c.ages[j])};
    EXPECT_TRUE(
        append_fixed_record(out, layout, items, profile.signed_negative_zero, profile.line_end));
  }
  return out;
}

std::string fast_lines(const BasisTable& table, const Case& c, std::int32_t nrr,
                       const Profile& profile) {
  const OutputLines lines(table, nrr, profile.signed_negative_zero, profile.line_end);
  std::string out;
  for (std::size_t j = 0; j < c.ages.size(); ++j)
    lines.append(out, static_cast<std::int32_t>(j), c.ages[j]);
  return out;
}

class OutputLinesTest : public ProfileTest {};

TEST_P(OutputLinesTest, SameBytesAsTheRecordLayoutOnRandomKnotsAndAges) {
  const FloatEnvironment environment(profile().tiny_operands_as_zero);
  std::mt19937_64 random(20270105);
  int negative_zeros = 0;
  for (int n = 0; n < 1500; ++n) {
    const Case c = random_case(random);
    const auto nrr = static_cast<std::int32_t>(c.tvec.size()) - c.ideg - 1;
    SCOPED_TRACE("case " + std::to_string(n) + ", degree " + std::to_string(c.ideg) + ", " +
                 std::to_string(nrr) + " basis functions");
    const BasisTable table = evaluate_basis(c.ideg, c.ages, c.tvec, profile());
    const BasisTable plain = evaluate_basis_everywhere(c.ideg, c.ages, c.tvec, profile());
    const std::string fast = fast_lines(table, c, nrr, profile());
    ASSERT_EQ(fast, general_lines(table, c, nrr, profile()));
    ASSERT_EQ(fast, general_lines(plain, c, nrr, profile()));
    if (fast.find("-0.00000000") != std::string::npos) ++negative_zeros;
  }
  // The cases reach the negative zeros that only one deliverable shows.
  if (windows()) {
    EXPECT_GT(negative_zeros, 100);
  }
}

// Knots out of order or too close together take the plain evaluation, which works out every
// value: the lines are laid out field by field.
TEST_P(OutputLinesTest, SameBytesWhereTheTableWorkedOutEveryValue) {
  const FloatEnvironment environment(profile().tiny_operands_as_zero);
  const Case cases[] = {
      {2, {0, 5, 15, 25}, {0, 0, 0, 30, 10, 20, 20, 20}},
      {1, {0, 1, 2}, {0, 0, 0x1p-1000, 3, 3}},
      {1, {0, 2000000000}, {0, 0, 1.2e-299, 3e9, 3e9}},
  };
  for (const Case& c : cases) {
    const auto nrr = static_cast<std::int32_t>(c.tvec.size()) - c.ideg - 1;
    const BasisTable table = evaluate_basis(c.ideg, c.ages, c.tvec, profile());
    EXPECT_EQ(fast_lines(table, c, nrr, profile()), general_lines(table, c, nrr, profile()));
  }
}

TEST_P(OutputLinesTest, TheWorkedExampleOfUserKnots) {
  const Case c{1, {0, 5, 10, 15}, {0, 0, 10, 20, 20}};
  const BasisTable table = evaluate_basis(c.ideg, c.ages, c.tvec, profile());
  const std::string zero = pick("  0.00000000", " -0.00000000");
  EXPECT_EQ(fast_lines(table, c, 3, profile()),
            join({"  1.00000000  0.00000000" + zero + "       0",
                  "  0.50000000  0.50000000" + zero + "       5",
                  "  0.00000000  1.00000000  0.00000000      10",
                  "  0.00000000  0.50000000  0.50000000      15"},
                 eol()));
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, OutputLinesTest, ::testing::ValuesIn(kProfiles),
                         profile_name);

}  // namespace
}  // namespace veltrano::testing
