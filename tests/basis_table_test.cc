// The basis table: B-spline values of every degree at every age by the Cox-de Boor recursion,
// with half-open knot intervals, dropped terms over empty spans, and the signed zeros that the
// order of the two terms produces.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "basis_table.h"
#include "run_harness.h"

namespace veltrano::testing {
namespace {

// Checks the tables that evaluate_basis returns, first against rows worked out by hand, then
// against general properties over random knots and ages. The parameterised tests go through the
// BasisTableValues fixture, which passes on the profile of the current run, while the random test
// calls both profiles itself and compares them. Most comparisons are made on the bits of a double,
// because the sign of a zero is part of the expected result. In each table lookup the knot index
// comes first, then the degree, then the position of the age in the list passed in, not the age
// itself.
constexpr double kMinusZero = -0.0;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The "%a" form shows a double exactly and keeps the sign of a zero, so a failure message tells
// apart values that a short decimal form would print alike.
std::string hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// With == the two zeros would count as equal, and a NaN would differ from itself. Comparing the
// bit patterns avoids both.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Only +0.0 has no bit set; -0.0 has its sign bit set and fails here.
bool is_plus_zero(double value) {
  return std::bit_cast<std::uint64_t>(value) == 0;
}

std::int32_t size_of(const std::vector<double>& values) {
  return static_cast<std::int32_t>(values.size());
}

// The `nrr` values of degree `ideg` at age index `j`: what a line of the output file shows.
std::vector<double> written(const BasisTable& table, std::int32_t ideg, std::int32_t j,
                            std::int32_t nrr) {
  const auto run = table.run(ideg, j, nrr);
  return {run.begin(), run.end()};
}

// One age with the values expected there. The hand cases list the nrr written values, the
// degree-zero test one value for each knot index.
struct Row {
  std::int32_t age;
  std::vector<double> values;
};

struct HandCase {
  const char* what;
  std::int32_t ideg;
  std::vector<double> tvec;
  bool exact;  // false: "up to rounding", nonzero values to 1e-15
  std::vector<Row> rows;
};

// Worked example, first case at age 5: the first value is (10-5)/10 = 0.5 and the second (5-0)/10
// = 0.5. The third has the left term (5-10)/10 times 0, which is -0.0, and its right term is
// dropped because the span from 20 to 20 is empty, so -0.0 stays. A 0 in these rows therefore
// means +0.0 and is not interchangeable with kMinusZero.
const HandCase kHandCases[] = {
    {"linear, user knots 0 10 20",
     1,
     {0, 0, 10, 20, 20},
     true,
     {{0, {1, 0, kMinusZero}},
      {5, {0.5, 0.5, kMinusZero}},
      {10, {0, 1, 0}},
      {15, {0, 0.5, 0.5}},
      {19, {0, 0.1, 0.9}}}},
    {"quadratic, user knots 0 10 20",
     2,
     {0, 0, 0, 10, 20, 20, 20},
     true,
     {{0, {1, 0, 0, 0}}, {5, {0.25, 0.625, 0.125, 0}}, {10, {0, 0.5, 0.5, 0}}}},
    {"quadratic, user knots 0 10 20, age 19",
     2,
     {0, 0, 0, 10, 20, 20, 20},
     false,
     {{19, {0, 0.005, 0.185, 0.81}}}},
    {"quadratic, user knots 0 10 20 30",
     2,
     {0, 0, 0, 10, 20, 30, 30, 30},
     true,
     {{5, {0.25, 0.625, 0.125, kMinusZero, 0}}, {25, {0, 0, 0.125, 0.625, 0.25}}}},
    {"linear, inner knot 10 given twice",
     1,
     {0, 0, 10, 10, 20, 20},
     true,
     {{9, {0.1, 0.9, 0, kMinusZero}}, {10, {0, 0, 1, 0}}}},
    {"cubic, equidistant knots 20 to 60",
     3,
     {-10, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90},
     false,
     {{20, {1.0 / 6, 2.0 / 3, 1.0 / 6, 0, 0, 0, 0}},
      {35, {0, 1.0 / 48, 23.0 / 48, 23.0 / 48, 1.0 / 48, 0, 0}},
      {60, {0, 0, 0, 0, 1.0 / 6, 2.0 / 3, 1.0 / 6}}}},
    {"linear, equidistant knots 0 to 20", 1, {-10, 0, 10, 20, 30}, true, {{20, {0, 0, 1}}}},
};

// Tests of this fixture run once for each entry of kProfiles, so an expectation written here has
// to hold under both profiles.
class BasisTableValues : public ProfileTest {
 protected:
  BasisTable evaluate(std::int32_t ideg, const std::vector<std::int32_t>& ages,
                      const std::vector<double>& tvec) const {
    return evaluate_basis(ideg, ages, tvec, profile());
  }
};

TEST_P(BasisTableValues, HandDerivedRows) {
  for (const HandCase& c : kHandCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> ages;
    for (const Row& row : c.rows)
      ages.push_back(row.age);
    // The ages of a case go in together, so row j of the case is age index j of the table.
    const BasisTable table = evaluate(c.ideg, ages, c.tvec);
    // A degree needs ideg + 2 knots per function, which leaves ntot - ideg - 1 functions: 5 knots
    // at degree 1 give 3 values.
    const std::int32_t nrr = size_of(c.tvec) - c.ideg - 1;
    for (std::size_t j = 0; j < c.rows.size(); ++j) {
      const Row& row = c.rows[j];
      SCOPED_TRACE("age " + std::to_string(row.age));
      // Must stop the test on a mismatch, since row.values is indexed below by positions of the
      // written values.
      ASSERT_EQ(size_of(row.values), nrr);
      const std::vector<double> values = written(table, c.ideg, static_cast<std::int32_t>(j), nrr);
      for (std::size_t i = 0; i < values.size(); ++i) {
        const double expected = row.values[i];
        // The test against 0 is also true for -0.0, so expected zeros of either sign go to the bit
        // comparison even in cases that allow rounding.
        if (c.exact || expected == 0) {
          // Zeros carry their sign in every case.
          EXPECT_TRUE(same_bits(values[i], expected))
              << "value " << i + 1 << ": " << hex(values[i]) << ", expected " << hex(expected);
        } else {
          EXPECT_NEAR(values[i], expected, 1e-15) << "value " << i + 1;
        }
      }
    }
  }
}

// The sign depends on how many negative factors meet. For quadratic 0 10 20 at age 5, the fourth
// function has -0.5 times 0 = -0.0 at degree 1, then -0.5 times -0.0 = +0.0 at degree 2, hence the
// bound 0. With knots 0 10 20 30, its degree-1 value is already +0.0 because both terms are added,
// so degree 2 turns negative below age 10.
TEST_P(BasisTableValues, NegativeZerosWhereOnlyTheLeftTermIsTaken) {
  struct Case {
    const char* what;
    std::int32_t ideg;
    std::vector<double> tvec;
    std::int32_t value;           // 0-based index among the written values
    std::int32_t negative_below;  // the value is -0.0 below this age, and never else
  };
  const Case cases[] = {
      {"linear 0 10 20, third value", 1, {0, 0, 10, 20, 20}, 2, 10},
      {"quadratic 0 10 20 30, fourth value", 2, {0, 0, 0, 10, 20, 30, 30, 30}, 3, 10},
      {"quadratic 0 10 20 30, fifth value", 2, {0, 0, 0, 10, 20, 30, 30, 30}, 4, 0},
      {"quadratic 0 10 20, fourth value", 2, {0, 0, 0, 10, 20, 20, 20}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> ages;
    // Stops before the last knot, which belongs to no half-open interval of these clamped knots.
    for (std::int32_t age = 0; age < static_cast<std::int32_t>(c.tvec.back()); ++age) {
      ages.push_back(age);
    }
    const BasisTable table = evaluate(c.ideg, ages, c.tvec);
    for (std::size_t j = 0; j < ages.size(); ++j) {
      const double value = table.at(c.value, c.ideg, static_cast<std::int32_t>(j));
      if (ages[j] < c.negative_below) {
        EXPECT_TRUE(same_bits(value, kMinusZero)) << "age " << ages[j] << ": " << hex(value);
      } else {
        // Accepts +0.0 as well as positive values; only the sign is checked here.
        EXPECT_FALSE(std::signbit(value)) << "age " << ages[j] << ": " << hex(value);
      }
    }
  }
}

// The last knot index has no knot to its right, so its expected value is 0 in each row. With 10
// given twice, age 10 skips the empty interval and belongs to the one from 10 to 20, knot index 3.
TEST_P(BasisTableValues, DegreeZeroIntervalsAreClosedOnTheLeftOnly) {
  struct Case {
    const char* what;
    std::vector<double> tvec;
    std::vector<Row> rows;  // the degree-0 values of knot indices 1 to ntot
  };
  const Case cases[] = {
      {"distinct knots",
       {0, 10, 20, 30},
       {{-1, {0, 0, 0, 0}},
        {0, {1, 0, 0, 0}},
        {9, {1, 0, 0, 0}},
        {10, {0, 1, 0, 0}},
        {19, {0, 1, 0, 0}},
        {20, {0, 0, 1, 0}},
        {29, {0, 0, 1, 0}},
        {30, {0, 0, 0, 0}},
        {31, {0, 0, 0, 0}}}},
      {"an inner knot given twice: the interval between them holds no age",
       {0, 10, 10, 20},
       {{9, {1, 0, 0, 0}}, {10, {0, 0, 1, 0}}, {19, {0, 0, 1, 0}}, {20, {0, 0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> ages;
    for (const Row& row : c.rows)
      ages.push_back(row.age);
    // Degree 1 is requested, but the checks read only the degree-0 values that the recursion
    // starts from.
    const BasisTable table = evaluate(1, ages, c.tvec);
    for (std::size_t j = 0; j < c.rows.size(); ++j) {
      for (std::int32_t i = 0; i < size_of(c.tvec); ++i) {
        const double value = table.at(i, 0, static_cast<std::int32_t>(j));
        EXPECT_TRUE(same_bits(value, c.rows[j].values[static_cast<std::size_t>(i)]))
            << "age " << c.rows[j].age << ", knot index " << i + 1 << ": " << hex(value);
      }
    }
  }
}

// No age can satisfy left <= age < right when the right knot is equal to or below the left one.
// Degree 0 is then zero throughout, and the loops check that higher degrees stay +0.0 at each knot
// index, including those past the written values.
TEST_P(BasisTableValues, KnotsThatHoldNoAgeGiveATableOfPositiveZeros) {
  struct Case {
    const char* what;
    std::int32_t ideg;
    std::vector<double> tvec;
    std::vector<std::int32_t> ages;
  };
  const Case cases[] = {
      {"all knots equal: a single age with equidistant knots",
       2,
       {20, 20, 20, 20, 20, 20, 20},
       {20}},
      {"descending knots: equidistant knots over ages out of order",
       1,
       {70, 60, 50, 40, 30},
       {60, 20, 40}},
      {"descending knots, cubic", 3, {90, 80, 70, 60, 50, 40, 30, 20, 10}, {60, 50, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BasisTable table = evaluate(c.ideg, c.ages, c.tvec);
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(c.ages.size()); ++j) {
      for (std::int32_t p = 0; p <= c.ideg; ++p) {
        for (std::int32_t i = 0; i < size_of(c.tvec); ++i) {
          EXPECT_TRUE(is_plus_zero(table.at(i, p, j)))
              << "mm(" << i + 1 << ", " << p << ", " << j + 1 << ") = " << hex(table.at(i, p, j));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, BasisTableValues, ::testing::ValuesIn(kProfiles),
                         profile_name);

// --- properties over random knots and ages ----------------------------------------------

struct RandomCase {
  std::int32_t ideg = 1;
  bool equidistant = false;
  // The knots from first to last, without the ideg knots that tvec adds at each end.
  std::vector<double> kvec;
  std::vector<double> tvec;
  std::vector<std::int32_t> ages;
};

// Knots and ages from a fixed seed; the engine's raw output is the same on every platform.
class CaseMaker {
 public:
  // Each draw advances the one engine, so adding, removing or reordering a draw changes the rest
  // of this case and the cases after it.
  RandomCase next() {
    RandomCase c;
    c.ideg = static_cast<std::int32_t>(1 + below(3));
    c.equidistant = below(2) == 0;
    // Between 2 and 12 knots; at least 2 are needed for the division by nknots - 1 below.
    const std::size_t nknots = 2 + below(11);
    if (c.equidistant) {
      const double first = static_cast<double>(below(60)) - 10;
      // The last knot lies at least 1 above the first, which keeps dk positive.
      const double last = first + 1 + static_cast<double>(below(60));
      const double dk = (last - first) / static_cast<double>(nknots - 1);
      for (std::size_t i = 0; i < nknots; ++i)
        c.kvec.push_back(static_cast<double>(i) * dk + first);
      // Counting down puts the auxiliary knots in ascending order. With first 0, last 20, 3 knots
      // and degree 2, dk is 10 and tvec becomes -20 -10 0 10 20 30 40.
      for (std::int32_t i = c.ideg; i >= 1; --i)
        c.tvec.push_back(first - i * dk);
      c.tvec.insert(c.tvec.end(), c.kvec.begin(), c.kvec.end());
      for (std::int32_t i = 1; i <= c.ideg; ++i)
        c.tvec.push_back(i * dk + last);
      // The ages run from the first to the last, both included.
      c.ages.push_back(static_cast<std::int32_t>(first));
      c.ages.push_back(static_cast<std::int32_t>(last));
      // The upper bound of add_ages is exclusive, so last + 1 lets the last knot itself be drawn.
      add_ages(c, first, last + 1);
    } else {
      double knot = static_cast<double>(below(40)) - 20;
      c.kvec.push_back(knot);
      for (std::size_t i = 1; i < nknots; ++i) {
        // Now and then an inner knot repeated; the last knot always lies above the one before.
        const bool repeat = i + 1 < nknots && below(5) == 0;
        // Steps run from 0.5 to 20 in halves, so knots also fall between whole ages.
        if (!repeat) knot += static_cast<double>(1 + below(40)) / 2;
        c.kvec.push_back(knot);
      }
      // Together with the copy in kvec, each end knot occurs at least ideg + 1 times, which
      // creates the empty spans whose terms are dropped.
      c.tvec.assign(static_cast<std::size_t>(c.ideg), c.kvec.front());
      c.tvec.insert(c.tvec.end(), c.kvec.begin(), c.kvec.end());
      c.tvec.insert(c.tvec.end(), static_cast<std::size_t>(c.ideg), c.kvec.back());
      // Ages that pass the coverage check: from the first knot up to below the last.
      add_ages(c, std::ceil(c.kvec.front()), c.kvec.back());
    }
    return c;
  }

 private:
  // The argument must not be 0, as it is the divisor of the remainder.
  std::uint64_t below(std::uint64_t n) { return engine_() % n; }

  // Up to 8 ages in [low, high), in no particular order.
  void add_ages(RandomCase& c, double low, double high) {
    // Rounding up keeps the whole ages below a fractional bound: from 0 to 2.5 gives a span of 3
    // and the ages 0, 1 and 2.
    const auto span = static_cast<std::uint64_t>(std::ceil(high - low));
    if (span == 0) return;
    const std::size_t count = 1 + below(8);
    for (std::size_t k = 0; k < count; ++k) {
      // Both callers pass a whole number as low, so the cast loses nothing. Repeated ages are
      // possible.
      c.ages.push_back(static_cast<std::int32_t>(low) + static_cast<std::int32_t>(below(span)));
    }
  }

  std::mt19937_64 engine_{0x5eed'0b5b'1e5full};
};

constexpr int kRandomCases = 400;

TEST(BasisTableProperties, RandomKnotsAndAges) {
  CaseMaker maker;
  int checked = 0;
  for (int n = 0; n < kRandomCases; ++n) {
    const RandomCase c = maker.next();
    if (c.ages.empty()) continue;
    ++checked;
    const auto ntot = size_of(c.tvec);
    const auto nrr = ntot - c.ideg - 1;
    const auto nages = static_cast<std::int32_t>(c.ages.size());
    // Written in hexadecimal so that a failing case can be rebuilt with exactly the same knots.
    std::string knots;
    for (double t : c.tvec)
      knots += " " + hex(t);
    SCOPED_TRACE("case " + std::to_string(n) + ", degree " + std::to_string(c.ideg) + ", tvec" +
                 knots);

    const BasisTable table = evaluate_basis(c.ideg, c.ages, c.tvec, linux_profile());
    const BasisTable windows_table = evaluate_basis(c.ideg, c.ages, c.tvec, windows_profile());
    for (std::int32_t j = 0; j < nages; ++j) {
      const double x = c.ages[static_cast<std::size_t>(j)];
      SCOPED_TRACE("age " + std::to_string(c.ages[static_cast<std::size_t>(j)]));
      // Evaluates this age without its neighbours, which shows whether the other ages in the list
      // or their order influence a result. Its only age index is 0.
      const BasisTable alone =
          evaluate_basis(c.ideg, std::vector<std::int32_t>{c.ages[static_cast<std::size_t>(j)]},
                         c.tvec, linux_profile());

      for (std::int32_t p = 0; p <= c.ideg; ++p) {
        for (std::int32_t i = 0; i < ntot; ++i) {
          const double value = table.at(i, p, j);
          // Both deliverables, and an age evaluated on its own, give the same bits.
          ASSERT_TRUE(same_bits(value, windows_table.at(i, p, j))) << "mm " << i << " " << p;
          ASSERT_TRUE(same_bits(value, alone.at(i, p, 0))) << "mm " << i << " " << p;
          const std::int32_t last_function = ntot - std::max(p, 1);  // 0-based, exclusive
          if (i >= last_function) {
            EXPECT_TRUE(is_plus_zero(value)) << "beyond the last function: " << i << " " << p;
          } else if (x < c.tvec[static_cast<std::size_t>(i)] ||
                     x >= c.tvec[static_cast<std::size_t>(i + p + 1)]) {
            EXPECT_EQ(value, 0.0) << "outside its support: " << i << " " << p;
          }
        }
      }

      const std::vector<double> values = written(table, c.ideg, j, nrr);
      // The functions of one degree add up to 1 at any age the knots cover, and CaseMaker draws
      // only such ages. The small multiples of epsilon leave room for rounding.
      double sum = 0;
      for (double v : values) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0 + 2 * kEpsilon);
        sum += v;
      }
      EXPECT_NEAR(sum, 1.0, 8 * kEpsilon);

      // Equidistant spans are not empty, so both terms are added. An age cannot lie both left of a
      // function's first knot and right of its last, so at least one zero term is positive, and
      // -0.0 plus +0.0 gives +0.0.
      if (c.equidistant) {
        for (double v : values)
          EXPECT_FALSE(std::signbit(v)) << "a negative zero written";
      }
      const double before_last = c.kvec[c.kvec.size() - 2];
      if (c.ideg == 1 && !c.equidistant && before_last < c.kvec.back()) {
        // Only the left term is taken at the last function, over the last span.
        EXPECT_EQ(std::signbit(values.back()), x < before_last) << hex(values.back());
      }
    }
  }
  // Keeps the test from passing on skipped cases: more than 360 of the 400 must have had ages to
  // check.
  EXPECT_GT(checked, kRandomCases * 9 / 10);
}

}  // namespace
}  // namespace veltrano::testing
