// The end of a run: the output file named after the degree and the number of basis functions,
// one line of basis values and the age per age, and the closing report on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "run_harness.h"

namespace veltrano::testing {
namespace {

using Names = std::vector<std::string>;

// Splits at `line_end`; every line, the last included, must end with it.
std::vector<std::string> split_lines(const std::string& text, const std::string& line_end) {
  // An empty text gives no lines at all. A last piece without its line end is reported and left
  // out of the result, so the caller's count of lines falls short as well.
  std::vector<std::string> result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(line_end, at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a last line without its line end: " << text.substr(at);
      break;
    }
    result.push_back(text.substr(at, end - at));
    // Stepping over the whole line end, not one character, keeps a line end of several characters
    // from leaving a part of itself at the start of the next line.
    at = end + line_end.size();
  }
  return result;
}

// The numbers and the name that a closing report must show; `report` below turns them into text in
// the layout of the current profile.
struct Report {
  int nages;
  // First and last in the order of the ages, not smallest and largest: ages 60, 20, 40 are
  // reported as the range 60 40.
  int first_age;
  int last_age;
  int ideg;
  int nknots;
  // In each case here this is nknots + ideg - 1, and it is also the two-digit number in the file
  // name: 3 knots of degree 2 give 4, hence Q04.
  int nrr;
  bool uniform;
  std::string veltfile;  // 16 characters, the trailing blank included
};

// Runs each test once per profile. The profile decides the line end, the layout of list integers
// and the sign of zeros; in `pick` the first text is for the compact layout and the second for the
// padded one.
class OutputStage : public ProfileTest {
 protected:
  std::string joined(std::initializer_list<std::string_view> text) const {
    return lines(text, eol());
  }

  std::string report(const Report& r) const {
    // The blank that separates list items has to come from `list_int`: the compact text "=  5" is
    // the "= " written here followed by " 5". That is why the two ages of the range follow each
    // other with nothing put between them.
    std::string text = " number of ages            = " + list_int(r.nages) + eol() +
                       "  ... range                  " + list_int(r.first_age) +
                       list_int(r.last_age) + eol() +
                       " degree of polynomial      = " + list_int(r.ideg) + eol() +
                       " number of knots           = " + list_int(r.nknots) + eol() +
                       " number of RR coefficients = " + list_int(r.nrr) + eol();
    // Expected when the knots are equidistant, by -eq or by a typed-in count, and absent when they
    // are read from a knots file.
    if (r.uniform) text += " Uniform spline with auxiliary knots outside range" + eol();
    return text + " output file               : \"" + r.veltfile + "\"" + eol();
  }

  // Expected ahead of the report in the tests that supply a knots file; the runs with equidistant
  // knots do not print it.
  std::string count_line(int nknots) const {
    return " no. of user-specified knots =" + list_int(nknots) + eol();
  }
};

// --- the worked example: quadratic, ages 20 to 60 in steps of 10, 3 equidistant knots -------

const Report kWorkedExample{5, 20, 60, 2, 3, 4, true, "veltran_Q04.dat "};

// The expected text is spelled out for both layouts instead of being built by `report`, so that a
// mistake in the helper cannot hide the same mistake in the program.
TEST_P(OutputStage, WorkedExampleReportInBothLayouts) {
  const std::string expected =
      pick(joined({" number of ages            =  5", "  ... range                   20 60",
                   " degree of polynomial      =  2", " number of knots           =  3",
                   " number of RR coefficients =  4",
                   " Uniform spline with auxiliary knots outside range",
                   " output file               : \"veltran_Q04.dat \""}),
           joined({" number of ages            =            5",
                   "  ... range                            20          60",
                   " degree of polynomial      =            2",
                   " number of knots           =            3",
                   " number of RR coefficients =            4",
                   " Uniform spline with auxiliary knots outside range",
                   " output file               : \"veltran_Q04.dat \""}));
  // The other tests build their reports with `report`; it must agree with the example.
  ASSERT_EQ(report(kWorkedExample), expected);

  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 30, 40, 50, 60}));
  const RunResult result = run_in(dir, profile(), {"-d2", "-eq3"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, expected);
}

// However the input arrives, the output file and the closing report must be the same; what may
// differ is the prompts and notices printed before the report.
TEST_P(OutputStage, WorkedExampleWhicheverWayTheAgesAndKnotsCome) {
  const std::string prompts = joined({" Minimum age ?", " Maximum age ?", " Step size ?"});
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool with_ages_dat;
    const char* answers;
    std::string out_before_report;
  };
  // In the first case ages.dat is present, yet -a still has to prompt. In the second, 20 to 65 in
  // steps of 10 stops at 60, so the report shows 60 and not the 65 typed in.
  const Case cases[] = {
      {"typed-in range with -a", {"-a", "-d2", "-eq3"}, true, "20\n60\n10\n", prompts},
      {"typed-in range whose maximum the step does not reach",
       {"-a", "-d2", "-eq3"},
       false,
       "20\n65\n10\n",
       prompts + joined({" Warning : Age range not a multiple of step size !"})},
      {"no ages.dat",
       {"-d2", "-eq3"},
       false,
       "20\n60\n10\n",
       joined({" Fileages.dat            does not exist !"}) + prompts},
      {"ages.dat", {"-d2", "-eq3"}, true, "", ""},
      {"ages.dat, no knots file and 3 knots typed in",
       {"-d2"},
       true,
       "3\n",
       joined({"File \"knots\" does not exist !", "No. of knots ?"})},
  };
  // The knots are 20, 40 and 60. At a knot two quadratic functions share the value 1/2 each;
  // halfway between knots, at 30 and 50, three of them are 1/8, 3/4 and 1/8. The last age still
  // belongs to the last interval, so its line is not all zeros.
  const std::string expected_file = joined({
      "  0.50000000  0.50000000  0.00000000  0.00000000      20",
      "  0.12500000  0.75000000  0.12500000  0.00000000      30",
      "  0.00000000  0.50000000  0.50000000  0.00000000      40",
      "  0.00000000  0.12500000  0.75000000  0.12500000      50",
      "  0.00000000  0.00000000  0.50000000  0.50000000      60",
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that no input or output file of an earlier case can be
    // picked up or counted.
    TempDir dir;
    if (c.with_ages_dat) dir.write("ages.dat", ages_dat({20, 30, 40, 50, 60}));
    const RunResult result = run_in(dir, profile(), c.options, c.answers);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.out_before_report + report(kWorkedExample));
    ASSERT_EQ(output_files(dir), Names{"veltran_Q04.dat"});
    EXPECT_EQ(dir.read("veltran_Q04.dat"), expected_file);
  }
}

TEST_P(OutputStage, VerboseAddsNothingToTheReport) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 30, 40, 50, 60}));
  const RunResult result = run_in(dir, profile(), {"-v", "-d2", "-eq3"});
  EXPECT_EQ(result.status, 0);
  const std::string expected = report(kWorkedExample);
  // Needed before the subtraction below: the sizes are unsigned, so a shorter output would wrap
  // around to a huge position and make `substr` throw.
  ASSERT_GE(result.out.size(), expected.size());
  EXPECT_EQ(result.out.substr(result.out.size() - expected.size()), expected);
  // `find` gives the first occurrence, so this also rules out a second report earlier in the
  // verbose output, whose other text is left open.
  EXPECT_EQ(result.out.find(" number of ages"), result.out.size() - expected.size());
}

// --- user knots: no notice line, negative zeros --------------------------------------------

TEST_P(OutputStage, UserKnotsLinearFileWithNegativeZeros) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({0, 5, 10, 15}));
  dir.write("knots", "0\n10\n20\n");
  const RunResult result = run_in(dir, profile(), {"-d1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, count_line(3) + report({4, 0, 15, 1, 3, 3, false, "veltran_L03.dat "}));
  ASSERT_EQ(output_files(dir), Names{"veltran_L03.dat"});
  // At ages 0 and 5, before the middle knot, the third function is a zero with a minus sign, which
  // one profile prints and the other drops. From age 10 on the zeros are positive, so one text
  // serves both.
  EXPECT_EQ(dir.read("veltran_L03.dat"),
            joined({pick("  1.00000000  0.00000000  0.00000000       0",
                         "  1.00000000  0.00000000 -0.00000000       0"),
                    pick("  0.50000000  0.50000000  0.00000000       5",
                         "  0.50000000  0.50000000 -0.00000000       5"),
                    "  0.00000000  1.00000000  0.00000000      10",
                    "  0.00000000  0.50000000  0.50000000      15"}));
}

// The one age is both ends of the reported range, and halfway between knots 0 and 10 each of the
// two linear functions is 0.5.
TEST_P(OutputStage, SingleAgeGivesOneLine) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({5}));
  dir.write("knots", "0\n10\n");
  const RunResult result = run_in(dir, profile(), {"-d1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, count_line(2) + report({1, 5, 5, 1, 2, 2, false, "veltran_L02.dat "}));
  ASSERT_EQ(output_files(dir), Names{"veltran_L02.dat"});
  EXPECT_EQ(dir.read("veltran_L02.dat"), joined({"  0.50000000  0.50000000       5"}));
}

// --- equidistant knots over ages that make no knot interval: tables of zeros --------------

TEST_P(OutputStage, DegenerateEquidistantKnotsGiveLinesOfPositiveZeros) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* ages;  // nullptr: typed in
    const char* answers;
    std::string out_before_report;
    Report report;
    std::string file;
  };
  // A step of 20 from 20 passes the maximum 30 at once and leaves the single age 20, so first and
  // last age coincide. In the second case the last age, 40, is below the first, 60. Both runs must
  // still end with status 0, and the zeros carry no minus sign in either profile.
  const Case cases[] = {
      {"a single age from a typed-in range",
       {"-a", "-d2", "-eq3"},
       nullptr,
       "20\n30\n20\n",
       joined({" Minimum age ?", " Maximum age ?", " Step size ?",
               " Warning : Age range not a multiple of step size !"}),
       {1, 20, 20, 2, 3, 4, true, "veltran_Q04.dat "},
       joined({"  0.00000000  0.00000000  0.00000000  0.00000000      20"})},
      {"ages out of order from ages.dat",
       {"-d1", "-eq3"},
       "1 60\n2 20\n3 40\n",
       "",
       "",
       {3, 60, 40, 1, 3, 3, true, "veltran_L03.dat "},
       joined({"  0.00000000  0.00000000  0.00000000      60",
               "  0.00000000  0.00000000  0.00000000      20",
               "  0.00000000  0.00000000  0.00000000      40"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.ages != nullptr) dir.write("ages.dat", c.ages);
    const RunResult result = run_in(dir, profile(), c.options, c.answers);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.out_before_report + report(c.report));
    // The name proper is 15 characters; the cut drops the trailing blank that the report shows
    // inside the quotes.
    const std::string name = c.report.veltfile.substr(0, 15);
    ASSERT_EQ(output_files(dir), Names{name});
    EXPECT_EQ(dir.read(name), c.file);
  }
}

// --- names and layouts by the number of basis functions ----------------------------------

TEST_P(OutputStage, FileNameAndLineLayoutFollowTheNumberOfBasisFunctions) {
  struct Case {
    int ideg;
    int nknots;
    int nrr;
    const char* file_name;
  };
  // The letter follows the degree, L, Q and C for 1, 2 and 3, and the number is padded to two
  // digits. The rows run from 2 basis functions up to 99, the largest number two digits can hold.
  const Case cases[] = {
      {1, 2, 2, "veltran_L02.dat"},   {2, 3, 4, "veltran_Q04.dat"},
      {3, 3, 5, "veltran_C05.dat"},   {3, 7, 9, "veltran_C09.dat"},
      {1, 10, 10, "veltran_L10.dat"}, {2, 11, 12, "veltran_Q12.dat"},
      {3, 97, 99, "veltran_C99.dat"},
  };
  const std::vector<int> ages = {20, 30, 40, 50, 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    TempDir dir;
    dir.write("ages.dat", ages_dat({20, 30, 40, 50, 60}));
    const RunResult result =
        run_in(dir, profile(), {"-d" + std::to_string(c.ideg), "-eq" + std::to_string(c.nknots)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              report({5, 20, 60, c.ideg, c.nknots, c.nrr, true, std::string(c.file_name) + " "}));
    ASSERT_EQ(output_files(dir), Names{c.file_name});

    const std::vector<std::string> file = split_lines(dir.read(c.file_name), eol());
    ASSERT_EQ(file.size(), ages.size());
    for (std::size_t j = 0; j < file.size(); ++j) {
      const std::string& line = file[j];
      // Twelve columns per value and eight for the age: 4 functions give 56. It has to hold before
      // the line is cut by position below, hence ASSERT.
      ASSERT_EQ(line.size(), static_cast<std::size_t>(12 * c.nrr + 8)) << line;
      EXPECT_EQ(line.substr(line.size() - 8), right(std::to_string(ages[j]), 8));
      // Every value field: two blanks, a 0 or a 1, the point and 8 decimals; and the values
      // of an age sum to 1 within the rounding to 8 decimals.
      double sum = 0;
      for (int k = 0; k < c.nrr; ++k) {
        const std::string field = line.substr(static_cast<std::size_t>(12 * k), 12);
        // After the four characters checked here the rest must be digits, which also rules out
        // asterisks, an exponent or a minus sign.
        const bool shaped = field.starts_with("  0.") || field.starts_with("  1.");
        EXPECT_TRUE(shaped && field.find_first_not_of("0123456789", 4) == std::string::npos)
            << "field " << k + 1 << ": |" << field << "|";
        sum += std::strtod(field.c_str(), nullptr);
      }
      // Rounding moves each field by at most half a unit in the eighth decimal, so 4 fields may be
      // off by 2e-8 together; the 1e-12 covers the addition itself.
      EXPECT_NEAR(sum, 1.0, c.nrr * 0.5e-8 + 1e-12) << line;
    }
  }
}

TEST_P(OutputStage, LongestLinesOfNinetyNineValues) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 60}));
  const RunResult result = run_in(dir, profile(), {"-d3", "-eq97"});
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(output_files(dir), Names{"veltran_C99.dat"});
  const std::string file = dir.read("veltran_C99.dat");
  // At the first age the first three functions are 1/6, 2/3, 1/6 of a uniform cubic spline;
  // at the last the last three.
  std::string first = "  0.16666667  0.66666667  0.16666667";
  // Starts at 3 because three fields are already in place; the 96 zeros bring the line to 99
  // values.
  for (int k = 3; k < 99; ++k)
    first += "  0.00000000";
  std::string last;
  for (int k = 3; k < 99; ++k)
    last += "  0.00000000";
  last += "  0.16666667  0.66666667  0.16666667";
  EXPECT_EQ(file, joined({first + "      20", last + "      60"}));
  // 99 values of 12 columns and an age of 8 make 1196 characters per line, with the line end
  // counted apart since its length depends on the profile.
  EXPECT_EQ(file.size(), 2 * (1196 + eol().size()));
}

TEST_P(OutputStage, AgesWiderThanEightColumnsGiveAsterisks) {
  TempDir dir;
  // Two ages just fit into eight columns and two need nine. The upper knot lies one beyond the
  // last age, so at 99999999 the first function is 2/110000001, about 1.8e-8, printed as
  // 0.00000002.
  dir.write("ages.dat", ages_dat({-10000000, -9999999, 99999999, 100000000}));
  dir.write("knots", "-10000000\n100000001\n");
  const RunResult result = run_in(dir, profile(), {"-d1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            count_line(2) + report({4, -10000000, 100000000, 1, 2, 2, false, "veltran_L02.dat "}));
  // A full age field touches the value before it, with no blank between. Asterisks replace the age
  // in the file alone; the report above still shows these ages in full.
  EXPECT_EQ(dir.read("veltran_L02.dat"),
            joined({"  1.00000000  0.00000000********", "  0.99999999  0.00000001-9999999",
                    "  0.00000002  0.9999999899999999", "  0.00000001  0.99999999********"}));
}

// --- the output file on disk ----------------------------------------------------------------

TEST_P(OutputStage, ExistingLongerOutputFileIsOverwritten) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 60}));
  std::string old_contents;
  // About 2150 characters, far more than the two new lines, so any old text left behind the new
  // would show in the comparison of the whole file.
  for (int k = 0; k < 50; ++k)
    old_contents += "an older and much longer line of this file\n";
  dir.write("veltran_Q04.dat", old_contents);
  const RunResult result = run_in(dir, profile(), {"-d2", "-eq3"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("veltran_Q04.dat"),
            joined({"  0.50000000  0.50000000  0.00000000  0.00000000      20",
                    "  0.00000000  0.00000000  0.50000000  0.50000000      60"}));
}

TEST_P(OutputStage, DirectoryWithTheOutputFileNameIsAFault) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 30, 40, 50, 60}));
  // A directory cannot be opened as a file for writing, which makes the output stage fail although
  // ages and knots are in order.
  std::filesystem::create_directory(dir.path() / "veltran_Q04.dat");
  const RunResult result = run_in(dir, profile(), {"-d2", "-eq3"});
  EXPECT_EQ(result.status, fault_status());
  // The report must therefore not be printed before the output file could be opened.
  EXPECT_EQ(result.out, "");  // no closing report
  EXPECT_TRUE(result.err.starts_with("veltrano: ")) << result.err;
  EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
  // The failed run must also leave the directory in place, neither removed nor replaced by a file.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "veltran_Q04.dat"));
}

// Gives the tests above their parameter; without it none of the TEST_P bodies would run.
// `profile_name` makes the profile readable in the test names.
INSTANTIATE_TEST_SUITE_P(BothProfiles, OutputStage, ::testing::ValuesIn(kProfiles), profile_name);

}  // namespace
}  // namespace veltrano::testing
