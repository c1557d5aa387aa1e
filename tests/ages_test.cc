// Whole runs that exercise the degree step and the age step: the degree prompt and its stop,
// the typed-in range with its check and warning, the reading of "ages.dat", the verbose echo of
// the ages, and the faults of answers and of age lists that give no sound run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run_harness.h"

namespace veltrano::testing {
namespace {

// An integer after a text in a list record, separator blank included.
std::string list_integer(const Profile& profile, std::int32_t value) {
  // Width 11 holds the longest 32-bit value, -2147483648; on Windows 20 thus stands after ten
  // blanks in all, on Linux after one.
  const std::string digits = std::to_string(value);
  return " " + (is_windows(profile) ? right(digits, 11) : digits);
}

const std::string kDegreePrompt = " degree ? (1=linear, 2=quad., 3=cubic)";
// The name follows "File" without a blank and fills 20 columns with its padding (8 + 12).
const std::string kMissingAgesFile = " Fileages.dat" + blanks(12) + "does not exist !";
const std::string kMinimumPrompt = " Minimum age ?";
const std::string kMaximumPrompt = " Maximum age ?";
const std::string kStepPrompt = " Step size ?";
const std::string kRangeError = " error : max. age must be greater than min. age";
const std::string kStepWarning = " Warning : Age range not a multiple of step size !";

// What the closing report depends on. `ages` must not be empty, since its first and last elements
// are read for the range.
struct Report {
  std::vector<std::int32_t> ages;
  std::int32_t degree;
  std::int32_t knots;
  std::string file;
};

// Builds the lines that end a run with equidistant knots. Without "-v", they are all that such a
// run writes after its prompts and warnings.
std::string closing_report(const Profile& profile, const Report& report) {
  // Three knots of degree 2 give 3 + 2 - 1 = 4 coefficients: the 04 of "veltran_Q04.dat" and the
  // number of basis values on each of its lines.
  const std::int32_t coefficients = report.knots + report.degree - 1;
  return join(
      {
          " number of ages            = " +
              list_integer(profile, static_cast<std::int32_t>(report.ages.size())),
          "  ... range                  " + list_integer(profile, report.ages.front()) +
              list_integer(profile, report.ages.back()),
          " degree of polynomial      = " + list_integer(profile, report.degree),
          " number of knots           = " + list_integer(profile, report.knots),
          " number of RR coefficients = " + list_integer(profile, coefficients),
          " Uniform spline with auxiliary knots outside range",
          " output file               : \"" + report.file + " \"",
      },
      line_end(profile));
}

// The runs below that get past the age step use linear splines with two equidistant knots.
const std::vector<std::string> kLinearTwoKnots = {"-d1", "-eq2"};
// Degree 1 gives the L, and 2 + 1 - 1 = 2 coefficients give the 02. This name and the 1 and 2 in
// report_for_ages must change together with kLinearTwoKnots.
const std::string kLinearTwoKnotsFile = "veltran_L02.dat";

// Fits only runs made with kLinearTwoKnots, as the degree, the knots and the file name are fixed
// here.
std::string report_for_ages(const Profile& profile, const std::vector<std::int32_t>& ages) {
  return closing_report(profile, {ages, 1, 2, kLinearTwoKnotsFile});
}

// The age in the last 8 columns of every line of the output file.
std::vector<std::int32_t> ages_in_output(const TempDir& dir, const std::string& file,
                                         const Profile& profile) {
  // Works on the raw bytes, so that a line end of the wrong profile is noticed.
  const std::string bytes = dir.read(file);
  const std::string_view end = line_end(profile);
  std::vector<std::int32_t> ages;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t stop = bytes.find(end, start);
    // Rejects a last line without its end and a line shorter than the age field, for which stop -
    // 8 would reach back before the start of the line.
    if (stop == std::string::npos || stop - start < 8) {
      // ADD_FAILURE marks the test as failed but does not leave the function, so the break is
      // needed to end the loop; the ages read so far are returned.
      ADD_FAILURE() << "malformed output file: " << bytes;
      break;
    }
    // std::stoi skips the leading blanks of the field, so "      20" gives 20. It throws on a
    // field of asterisks, so the ages of a test that uses this helper must fit in 8 columns.
    ages.push_back(std::stoi(bytes.substr(stop - 8, 8)));
    start = stop + end.size();
  }
  return ages;
}

// Standard output must match to the byte, which shows how far the run got before the fault. Of the
// report only the program name and the line end are checked, so a test that cares about its
// wording looks at `err` itself.
void expect_fault(const RunResult& result, int status, const std::string& out) {
  EXPECT_EQ(result.status, status);
  EXPECT_EQ(result.out, out);
  EXPECT_TRUE(result.err.starts_with("veltrano: ")) << result.err;
  EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
}

// Runs each test under every profile in kProfiles. GoogleTest builds a new fixture per test, so
// dir_ is fresh for each test but shared by the cases that loop inside one; cases that leave files
// behind make their own TempDir instead.
class AgesTest : public ProfileTest {
 protected:
  std::string_view eol() const { return line_end(profile()); }
  // The same fault may end with different exit statuses under the two profiles, so a test states
  // both and this picks the one that applies.
  int fault_status(int windows, int linux) const { return is_windows(profile()) ? windows : linux; }
  // With the default empty input, any question the program asks meets the end of standard input
  // and becomes a fault, so an unexpected prompt cannot go unnoticed.
  RunResult run(const std::vector<std::string>& arguments, std::string_view input = "") const {
    return run_in(dir_, profile(), arguments, input);
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

// --- The degree -------------------------------------------------------------------------

// Five ages 20 to 60 and three equidistant knots: the quadratic case written out in full.
TEST_P(AgesTest, TypedDegreeIsUsedForTheWholeRun) {
  // Every answer must read as 2. Between them they show that blanks, tabs, a plus sign and empty
  // lines before the value are skipped and that the rest of the line is ignored. "2*2" is a repeat
  // count and a value: two times 2, of which one is taken.
  const std::vector<std::string> answers = {
      "2\n", "2\r\n", "\t  +2 and some words\n", "\n\n2\n", "2 3\n", "2*2\n", "2,\n",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    // A new directory per answer, so that the output file of one answer cannot pass for that of
    // the next.
    TempDir dir;
    dir.write("ages.dat", "1 20\n2 30\n3 40\n4 50\n5 60\n");
    // Without "-d" the degree has to be asked for, and the whole input is the answer to that
    // prompt.
    const RunResult result = run_in(dir, profile(), {"-eq3"}, answer);
    EXPECT_EQ(result.out,
              kDegreePrompt + std::string(eol()) +
                  closing_report(profile(), {{20, 30, 40, 50, 60}, 2, 3, "veltran_Q04.dat"}));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // The knots within the range lie at 20, 40 and 60. On a knot two quadratic functions share the
    // value evenly, 0.5 and 0.5; halfway between knots, at 30 and 50, three of them hold 0.125,
    // 0.75 and 0.125. Each line sums to 1.
    EXPECT_EQ(dir.read("veltran_Q04.dat"),
              join(
                  {
                      "  0.50000000  0.50000000  0.00000000  0.00000000      20",
                      "  0.12500000  0.75000000  0.12500000  0.00000000      30",
                      "  0.00000000  0.50000000  0.50000000  0.00000000      40",
                      "  0.00000000  0.12500000  0.75000000  0.12500000      50",
                      "  0.00000000  0.00000000  0.50000000  0.50000000      60",
                  },
                  eol()));
  }
}

TEST_P(AgesTest, EachValidDegreeAnswer) {
  struct Case {
    std::string answer;
    std::int32_t degree;
    std::string file;
  };
  // With three knots, degree 1 gives 3 + 1 - 1 = 3 coefficients and degree 3 gives 3 + 3 - 1 = 5,
  // hence L03 and C05. Degree 2 is covered in full by the test above.
  const std::vector<Case> cases = {
      {"1\n", 1, "veltran_L03.dat"},
      {"3\n", 3, "veltran_C05.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    dir.write("ages.dat", "1 20\n2 30\n3 40\n4 50\n5 60\n");
    const RunResult result = run_in(dir, profile(), {"-eq3"}, c.answer);
    EXPECT_EQ(result.out,
              kDegreePrompt + std::string(eol()) +
                  closing_report(profile(), {{20, 30, 40, 50, 60}, c.degree, 3, c.file}));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(dir.exists(c.file));
  }
}

TEST_P(AgesTest, TypedDegreeOutsideOneToThreeStopsRightAfterThePrompt) {
  // A comma or a slash gives no value, and the degree then holds 0.
  const std::vector<std::string> answers = {"0\n", "4\n", "-1\n", "-2147483648\n", ",\n", "/\n"};
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    // The input goes on with a sound range and the directory has no "ages.dat", so a run that
    // failed to stop would write the missing-file line and further prompts, and the comparison of
    // `out` would catch it.
    const RunResult result = run({"-eq2"}, answer + "20\n30\n5\n");
    EXPECT_EQ(result.out, kDegreePrompt + std::string(eol()));
    EXPECT_EQ(result.err, wrong_degree_stop(profile()));
    // A degree that reads but is not allowed is a stop, with status 0; one that does not read is a
    // fault, as in the next test.
    EXPECT_EQ(result.status, 0);
  }
}

TEST_P(AgesTest, DegreeAnswerThatDoesNotReadIsAFault) {
  struct Case {
    std::string input;
    int windows_status;
    int linux_status;
  };
  // Linux tells the causes apart: 12 for input that ends before a value, 4 for text that is no
  // integer, 8 for a value past the 32-bit range (2147483648 is one too many) and for a repeat
  // count of zero. Windows gives 2 for all of them.
  const std::vector<Case> cases = {
      {"", 2, 12},    {"\n\n", 2, 12},        {"2.5\n", 2, 4}, {"x\n", 2, 4},
      {"2x\n", 2, 4}, {"2147483648\n", 2, 8}, {"0*2\n", 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult result = run({"-eq2"}, c.input);
    // The prompt comes before the read, so it is on standard output however the answer fails.
    expect_fault(result, fault_status(c.windows_status, c.linux_status),
                 kDegreePrompt + std::string(eol()));
  }
}

// --- The typed-in range -----------------------------------------------------------------

TEST_P(AgesTest, TypedInRangeGeneratesTheAges) {
  struct Case {
    std::string input;
    std::vector<std::int32_t> ages;
    bool warning;
  };
  // From 10 to 20 by 3 the ages are 10, 13, 16 and 19; the next, 22, is past the maximum, and the
  // range of 10 is no multiple of 3, hence the warning. A step of 11 is larger than the range and
  // leaves the minimum alone.
  const std::vector<Case> cases = {
      {"10\n20\n3\n", {10, 13, 16, 19}, true},     {"10\n20\n5\n", {10, 15, 20}, false},
      {"10\n20\n10\n", {10, 20}, false},           {"10\n20\n11\n", {10}, true},
      {"-5\n5\n5\n", {-5, 0, 5}, false},           {"10\n11\n1\n", {10, 11}, false},
      {"10 99\n20 1\n5 7\n", {10, 15, 20}, false},  // the second number of a line is ignored
      {"10\r\n20\r\n5\r\n", {10, 15, 20}, false},  {"\n10\n\n20\n\n5\n", {10, 15, 20}, false},
      {",\n10\n5\n", {0, 5, 10}, false},  // a null minimum leaves 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    const RunResult result = run_in(dir, profile(), kLinearTwoKnots, c.input);
    // The directory has no "ages.dat", which is why the run says so and then asks, though "-a" is
    // not given.
    std::vector<std::string> expected = {kMissingAgesFile, kMinimumPrompt, kMaximumPrompt,
                                         kStepPrompt};
    // The warning can only follow the step prompt, as it depends on the step size.
    if (c.warning) expected.push_back(kStepWarning);
    EXPECT_EQ(result.out, join(expected, eol()) + report_for_ages(profile(), c.ages));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // The report shows just the count and the two ends of the list; the output file shows the ages
    // in between.
    EXPECT_EQ(ages_in_output(dir, kLinearTwoKnotsFile, profile()), c.ages);
  }
}

// With "-a" the file is not even looked at: a directory of that name, which could not be
// opened, does no harm.
TEST_P(AgesTest, AgesOptionAsksEvenWhenTheFileExists) {
  for (const bool as_directory : {false, true}) {
    SCOPED_TRACE(as_directory ? "directory" : "file");
    TempDir dir;
    if (as_directory) {
      std::filesystem::create_directory(dir.path() / "ages.dat");
    } else {
      // These ages differ from the typed ones, so a run that read the file would give itself away
      // in the report.
      dir.write("ages.dat", "1 50\n2 60\n");
    }
    std::vector<std::string> arguments = kLinearTwoKnots;
    arguments.push_back("-a");
    const RunResult result = run_in(dir, profile(), arguments, "10\n20\n5\n");
    // kMissingAgesFile is absent, even in the directory case: with "-a" the prompts come at once.
    EXPECT_EQ(result.out, join({kMinimumPrompt, kMaximumPrompt, kStepPrompt}, eol()) +
                              report_for_ages(profile(), {10, 15, 20}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ages_in_output(dir, kLinearTwoKnotsFile, profile()),
              (std::vector<std::int32_t>{10, 15, 20}));
  }
}

TEST_P(AgesTest, MaximumNotAboveMinimumStopsBeforeTheStep) {
  // A null maximum leaves 0, below the minimum 5.
  for (const std::string input : {"20\n20\n5\n", "20\n10\n5\n", "5\n,\n5\n"}) {
    SCOPED_TRACE(input);
    // The cases can share the fixture's directory because none of them gets as far as an output
    // file.
    const RunResult result = run(kLinearTwoKnots, input);
    // There is no step prompt: the range is checked as soon as the maximum is known, and the last
    // line of the input stays unread.
    EXPECT_EQ(result.out,
              join({kMissingAgesFile, kMinimumPrompt, kMaximumPrompt, kRangeError}, eol()));
    EXPECT_EQ(result.err, veltrano_stop(profile()));
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(dir().exists(kLinearTwoKnotsFile));
  }
}

TEST_P(AgesTest, TypedInRangeFaults) {
  struct Case {
    std::string input;
    int prompts;  // how many of the three prompts are written before the fault
    int windows_status;
    int linux_status;
  };
  // From 0 to 2147483647 there are 2147483648 whole numbers, one more than the largest 32-bit
  // count. A step of 1000 would give only 2147484 ages, yet it is a fault too, so the range alone
  // decides. With the step "x", Linux gives 4 and not 8, which shows that the answer is read
  // before the size is judged.
  const std::vector<Case> cases = {
      {"", 1, 2, 12},
      {"10\n", 2, 2, 12},
      {"10\n20\n", 3, 2, 12},
      {"x\n", 1, 2, 4},
      {"10\n2.5\n", 2, 2, 4},
      {"10\n20\n2147483648\n", 3, 2, 8},
      // A step size below 1, a null one included.
      {"10\n20\n0\n", 3, 2, 8},
      {"10\n20\n-3\n", 3, 2, 8},
      {"10\n20\n,\n", 3, 2, 8},
      // More slots than a 32-bit count holds: the step size is still asked and checked.
      {"0\n2147483647\n1\n", 3, 2, 8},
      {"-2147483648\n2147483647\n1\n", 3, 2, 8},
      {"0\n2147483647\n1000\n", 3, 2, 8},
      {"0\n2147483647\nx\n", 3, 2, 4},
      {"0\n2147483647\n0\n", 3, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    const RunResult result = run_in(dir, profile(), kLinearTwoKnots, c.input);
    std::vector<std::string> expected = {kMissingAgesFile, kMinimumPrompt, kMaximumPrompt,
                                         kStepPrompt};
    // Keeps the missing-file line and the prompts written so far: with `prompts` 2, three of the
    // four lines stay and the step prompt drops off. `prompts` must not exceed 3, or empty lines
    // would be added.
    expected.resize(static_cast<std::size_t>(1 + c.prompts));
    expect_fault(result, fault_status(c.windows_status, c.linux_status), join(expected, eol()));
    EXPECT_FALSE(dir.exists(kLinearTwoKnotsFile));
  }
}

// --- "ages.dat" -------------------------------------------------------------------------

TEST_P(AgesTest, AgesFileRecords) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::int32_t> ages;
  };
  // A record is a position and an age, and the position of the last record sets the length of the
  // list: after positions 1, 3 and 2 only two ages are used. An age missing from its line is taken
  // from the next line that is not empty. A null position keeps the one before, so ",30" after "2
  // 25" puts 30 in slot 2; a null age leaves its slot as it was.
  const std::vector<Case> cases = {
      {"in order", "1 20\n2 25\n3 30\n", {20, 25, 30}},
      {"CR LF", "1 20\r\n2 25\r\n3 30\r\n", {20, 25, 30}},
      {"no final line end", "1 20\n2 25\n3 30", {20, 25, 30}},
      {"commas and tabs", "1,20\n2\t25\n 3 ,  30\n", {20, 25, 30}},
      {"out of order, same table", "2 25\n1 20\n3 30\n", {20, 25, 30}},
      {"last position not the highest", "1 20\n3 30\n2 25\n", {20, 25}},
      {"text line ends the list", "1 20\n2 25\nend of list\n3 30\n", {20, 25}},
      {"position with a decimal point", "1 20\n2 25\n2.5 30\n", {20, 25}},
      {"empty lines and extra items", "\n1 20 99 x\n\n\n2 25\n \t\n3 30 31\n", {20, 25, 30}},
      {"position alone on its line", "1 20\n2\n25 99\n3 30\n", {20, 25, 30}},
      {"CR LF, position alone", "1 20\r\n2\r\n\r\n25 99\r\n3 30\r\n", {20, 25, 30}},
      {"null position overwrites", "1 20\n2 25\n,30\n", {20, 30}},
      // A slot counts as filled when any record stores an age in it, earlier or later.
      {"null age, filled later", "1,,\n2 30\n1 20\n2 30\n", {20, 30}},
      {"null age after a filled slot", "1 20\n1,,\n2 30\n", {20, 30}},
      {"single record", "1 -7\n", {-7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("ages.dat", c.bytes);
    // No input is given, so a run that asked for the ages and did not use the file would end in a
    // fault.
    const RunResult result = run_in(dir, profile(), kLinearTwoKnots);
    EXPECT_EQ(result.out, report_for_ages(profile(), c.ages));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ages_in_output(dir, kLinearTwoKnotsFile, profile()), c.ages);
  }
}

// A semicolon separates on Windows; on Linux it spoils its item and ends both passes.
TEST_P(AgesTest, SemicolonInTheAgesFile) {
  dir().write("ages.dat", "1 20\n2;25\n3 30\n");
  // On Linux "2;25" is one item and no integer, so the list ends after the first record and "3 30"
  // is not reached.
  const std::vector<std::int32_t> ages =
      is_windows(profile()) ? std::vector<std::int32_t>{20, 25, 30} : std::vector<std::int32_t>{20};
  const RunResult result = run(kLinearTwoKnots);
  EXPECT_EQ(result.out, report_for_ages(profile(), ages));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ages_in_output(dir(), kLinearTwoKnotsFile, profile()), ages);
}

TEST_P(AgesTest, AgesFileWithoutASoundListIsAFault) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  // A position may not exceed the number of records: "1 20" and "3 30" are two records, so
  // position 3 is a fault, while the test above accepts it among three. When the first position
  // does not read there are no records at all, whatever follows.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"empty lines only", "\n\n\r\n"},
      {"text only", "ages\n1 20\n"},
      {"first position does not read", "2.5 20\n1 30\n"},
      {"first record without an age", "1\n"},
      {"position above the count", "1 20\n3 30\n"},
      {"position 0", "0 20\n1 30\n"},
      {"negative position", "1 20\n-1 30\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("ages.dat", c.bytes);
    // Standard output is empty: a file that exists leads neither to the missing-file line nor to
    // prompts, and without "-v" nothing is echoed.
    expect_fault(run_in(dir, profile(), kLinearTwoKnots), fault_status(2, 8), "");
    EXPECT_FALSE(dir.exists(kLinearTwoKnotsFile));
  }
}

TEST_P(AgesTest, AgesFileThatCannotBeOpenedIsAFault) {
  // A directory of that name exists but cannot be read as a file. This must not be taken for a
  // missing file, which would lead to the prompts.
  std::filesystem::create_directory(dir().path() / "ages.dat");
  expect_fault(run(kLinearTwoKnots), fault_status(2, 8), "");
  EXPECT_FALSE(dir().exists(kLinearTwoKnotsFile));
}

// --- Verbose echo of the ages -------------------------------------------------------------

// Ages 20 to 30 with three linear knots: the knot vector 15, 20, 25, 30, 35.
std::string knot_vector_echo(const Profile& profile) {
  // Three knots over 20 to 30 lie 5 apart, and a linear spline adds one auxiliary knot beyond each
  // end: 20 - 5 = 15 and 30 + 5 = 35.
  std::string line = " (Extended) Vector of knots ";
  for (const std::string_view knot : {"15", "20", "25", "30", "35"}) {
    // The two profiles write a real number with different padding and decimals. The text is fixed,
    // so it suits only whole knots of two digits.
    line += is_windows(profile) ? "   " + std::string(knot) + ".000000000000000     "
                                : " " + std::string(knot) + ".00000000000000";
  }
  return line + std::string(line_end(profile));
}

// The degree is fixed at 1, so this fits runs with "-v", "-d1" and "-eq" followed by `knots`.
std::string option_echo(const Profile& profile, int knots = 3) {
  return join(
      {"  **** Command line options ***", " Degree of spline" + blanks(12) + "=" + right("1", 12),
       " Uniform spline with" + blanks(9) + "=" + right(std::to_string(knots), 12) + " knots"},
      line_end(profile));
}

// These lines have fixed columns: the numbers take 8 columns under both profiles, unlike those of
// list_integer, and no blank opens the line.
std::string count_and_range_echo(const Profile& profile, std::int32_t count, std::int32_t first,
                                 std::int32_t last) {
  return join({"No. of ages" + blanks(18) + "=" + right(std::to_string(count), 8),
               "Age range" + blanks(20) + "=" + right(std::to_string(first), 8) +
                   right(std::to_string(last), 8)},
              line_end(profile));
}

TEST_P(AgesTest, VerboseEchoOfAgesFromTheFile) {
  dir().write("ages.dat", "2 25\n1 20\n3 30\n");
  const RunResult result = run({"-v", "-d1", "-eq3"});
  std::string expected = option_echo(profile());
  // The "age" lines follow the order of the records in the file, 2 before 1, while the range and
  // the report below follow the positions.
  for (const auto& [position, age] : {std::pair{2, 25}, std::pair{1, 20}, std::pair{3, 30}}) {
    expected += " age" + list_integer(profile(), position) + list_integer(profile(), age) +
                std::string(eol());
  }
  expected += count_and_range_echo(profile(), 3, 20, 30) + knot_vector_echo(profile()) +
              closing_report(profile(), {{20, 25, 30}, 1, 3, "veltran_L03.dat"});
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// The warning comes before the echo; a typed-in range writes no "age" lines.
TEST_P(AgesTest, VerboseEchoOfATypedInRange) {
  const RunResult result = run({"-v", "-d1", "-eq3"}, "20\n31\n5\n");
  // From 20 by 5 the ages are 20, 25 and 30, as 35 is past the typed maximum of 31. The echo
  // therefore ends the range at 30, the last age, and not at 31.
  EXPECT_EQ(result.out,
            option_echo(profile()) +
                join({kMissingAgesFile, kMinimumPrompt, kMaximumPrompt, kStepPrompt, kStepWarning},
                     eol()) +
                count_and_range_echo(profile(), 3, 20, 30) + knot_vector_echo(profile()) +
                closing_report(profile(), {{20, 25, 30}, 1, 3, "veltran_L03.dat"}));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Every slot in use must hold an age that a record gave it; the fault comes after the read
// pass (its "age" lines included) and before the echo of the count and range.
TEST_P(AgesTest, AgeSlotInUseThatNoRecordFilledIsAFault) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::pair<std::int32_t, std::int32_t>> age_lines;  // position, slot
    std::string reason;                                            // a part of the report
  };
  // An age that does not read ends the list, but its position, read just before, still sets the
  // length: "2 30.5" leaves slot 2 in use and empty. A null or slashed age does get its "age"
  // line, which shows 0, the content of a slot that nothing has filled. If several slots are
  // empty, the report names the lowest.
  const std::vector<Case> cases = {
      {"an age that does not read",
       "1 20\n2 30.5\n3 40\n",
       {{1, 20}},
       "position 2: line 2 gives that position, but its age \"30.5\" does not read"},
      {"slot 1 never named", "2 20\n2 25\n", {{2, 20}, {2, 25}}, "position 1: no record names it"},
      {"a position alone on the last line",
       "1 20\n2\n",
       {{1, 20}},
       "position 2: line 2 gives that position, but the file ends before its age"},
      {"every age null or slashed",
       "1,,\n2 /\n",
       {{1, 0}, {2, 0}},
       "position 1: line 1 gives that position with no value for its age"},
      {"a null age between",
       "1 20\n2,,\n3 30\n",
       {{1, 20}, {2, 0}, {3, 30}},
       "position 2: line 2 gives that position with no value for its age"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("ages.dat", c.bytes);
    // This is the name that the run itself would use: degree 1 and two knots give L02.
    dir.write("veltran_L02.dat", "an earlier run\n");
    // "-v" makes the "age" lines visible, which shows how many records were read before the fault.
    const RunResult result = run_in(dir, profile(), {"-v", "-d1", "-eq2"});
    std::string expected = option_echo(profile(), 2);
    for (const auto& [position, age] : c.age_lines) {
      expected += " age" + list_integer(profile(), position) + list_integer(profile(), age) +
                  std::string(eol());
    }
    expect_fault(result, fault_status(2, 8), expected);
    EXPECT_NE(result.err.find("\"ages.dat\""), std::string::npos) << result.err;
    // Only the part that names the position and the cause is compared, so the words around it may
    // change.
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    // The earlier contents survive only if the fault comes before the output file is opened for
    // writing.
    EXPECT_EQ(dir.read("veltran_L02.dat"), "an earlier run\n");
  }
}

// Without this line the TEST_P bodies above would not run at all. profile_name supplies the suffix
// of each test's name, so a failure shows its profile.
INSTANTIATE_TEST_SUITE_P(Profiles, AgesTest, ::testing::ValuesIn(kProfiles), profile_name);

}  // namespace
}  // namespace veltrano::testing
