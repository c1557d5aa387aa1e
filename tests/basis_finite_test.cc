// A basis value that is not a finite number ends the run with the fault for unusable input,
// before the output file is named: knots so close together that a quotient of the recursion
// overflows over the range of the ages, or knots below the smallest normal double.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "basis_table.h"
#include "run_end.h"
#include "run_harness.h"

namespace veltrano::testing {
namespace {

using Names = std::vector<std::string>;

constexpr std::string_view kTooClose =
    " is not a finite number: the knots are too close together for the range of the ages\n";

class NonFiniteBasis : public ProfileTest {
 protected:
  std::string count_line(int nknots) const {
    return " no. of user-specified knots =" + list_int(nknots) + eol();
  }
};

TEST_P(NonFiniteBasis, KnotsTooCloseTogetherAreAFaultBeforeTheOutputFile) {
  struct Case {
    const char* what;
    const char* knots;
    int first_age;
    int last_age;
    bool linux_fault;
    bool windows_fault;
    const char* first;  // the first value that is not finite
  };
  const Case cases[] = {
      // 2e9 / 1e-305 overflows to infinity, and infinity times the zero of degree 0 is NaN.
      {"a span of 1e-305 under ages up to 2e9", "0\n1e-305\n3e9\n", 0, 2000000000, true, true,
       "basis function 1 at the age 2000000000"},
      // 2e9 / 1.1e-299 lies just above the largest double.
      {"a span of 1.1e-299 under ages up to 2e9", "0\n1.1e-299\n3e9\n", 0, 2000000000, true, true,
       "basis function 1 at the age 2000000000"},
      // A subnormal span: its quotient overflows where results below the smallest normal
      // double are flushed to zero; where such operands also read as zero, the span has no
      // length and its terms are dropped.
      {"a subnormal knot", "0\n4.9e-324\n20\n", 0, 10, true, false,
       "basis function 1 at the age 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("ages.dat", ages_dat({c.first_age, c.last_age}));
    dir.write("knots", c.knots);
    const RunResult result = run_in(dir, profile(), {"-d1"});
    if (windows() ? c.windows_fault : c.linux_fault) {
      EXPECT_EQ(result.status, fault_status());
      EXPECT_EQ(result.out, count_line(3));
      EXPECT_EQ(result.err, "veltrano: " + std::string(c.first) + std::string(kTooClose));
      EXPECT_EQ(output_files(dir), Names{});
    } else {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(output_files(dir), Names{"veltran_L03.dat"});
      EXPECT_EQ(dir.read("veltran_L03.dat").find("NaN"), std::string::npos);
    }
  }
}

TEST_P(NonFiniteBasis, AnExistingOutputFileKeepsItsContents) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({0, 2000000000}));
  dir.write("knots", "0\n1e-305\n3e9\n");
  dir.write("veltran_L03.dat", "an earlier run\n");
  const RunResult result = run_in(dir, profile(), {"-d1"});
  EXPECT_EQ(result.status, fault_status());
  EXPECT_EQ(dir.read("veltran_L03.dat"), "an earlier run\n");
}

// 2e9 / 1.2e-299 stays below the largest double: a huge quotient times a zero is a zero.
TEST_P(NonFiniteBasis, KnotsJustCloseEnoughStillRun) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({0, 2000000000}));
  dir.write("knots", "0\n1.2e-299\n3e9\n");
  const RunResult result = run_in(dir, profile(), {"-d1"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string minus_zero = pick("  0.00000000", " -0.00000000");
  EXPECT_EQ(dir.read("veltran_L03.dat"),
            "  1.00000000  0.00000000" + minus_zero + "       0" + eol() +
                "  0.00000000  0.33333333  0.66666667********" + eol());
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, NonFiniteBasis, ::testing::ValuesIn(kProfiles),
                         profile_name);

// Only the values that the output file would show count: degree `ideg`, the first `nrr` of
// each age. The first of them in the order of the file is named.
TEST(NonFiniteBasisCheck, LooksAtTheWrittenValuesOnly) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr std::int32_t kNtot = 5;  // linear: nrr 3
  constexpr std::int32_t kIdeg = 1;
  const std::vector<std::int32_t> ages = {7, -3, 12};
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, double>> values;  // element number, value
    const char* fault;                                   // nullptr: none
  };
  const auto element = [](std::int32_t i, std::int32_t p, std::int32_t j) {
    return static_cast<std::size_t>(i + p * kNtot + j * kNtot * (kIdeg + 1));
  };
  const Case cases[] = {
      {"all zeros", {}, nullptr},
      {"degree 0", {{element(0, 0, 1), kInf}, {element(2, 0, 2), kNaN}}, nullptr},
      {"beyond nrr", {{element(3, 1, 0), kNaN}, {element(4, 1, 2), -kInf}}, nullptr},
      {"largest doubles", {{element(0, 1, 0), std::numeric_limits<double>::max()}}, nullptr},
      {"the last written value", {{element(2, 1, 2), -kInf}}, "basis function 3 at the age 12"},
      {"the first age with one",
       {{element(2, 1, 1), kNaN}, {element(0, 1, 2), kInf}},
       "basis function 3 at the age -3"},
      {"the first in its line",
       {{element(2, 1, 0), kInf}, {element(1, 1, 0), kNaN}},
       "basis function 2 at the age 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table<double> values = Table<double>::allocate(element(0, 0, 3), "the test table");
    for (const auto& [at, value] : c.values)
      values[at] = value;
    const BasisTable table(std::move(values), kNtot, kIdeg);
    if (c.fault == nullptr) {
      EXPECT_NO_THROW(require_finite_values(table, ages, kNtot - kIdeg - 1));
      continue;
    }
    try {
      require_finite_values(table, ages, kNtot - kIdeg - 1);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.kind, FaultKind::kUnusableInput);
      EXPECT_EQ(fault.what + "\n", std::string(c.fault) + std::string(kTooClose));
    }
  }
}

}  // namespace
}  // namespace veltrano::testing
