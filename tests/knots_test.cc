// Whole runs through the knot stage: user knots from the "knots" file (count line, knot
// lines, coverage check, clamped extension) and equidistant knots with auxiliary knots (the
// prompt, the spacing, the echo of the extended vector), and the faults of unusable knots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "run_harness.h"

namespace veltrano::testing {
namespace {

// Builds the text of an ages file: each line holds a running position from 1 and then an age, with
// the last age included when the step lands on it. For 0, 19, 1 it gives 20 lines, from "1 0" to
// "20 19". The step must be above zero, or the loop does not advance towards its end.
std::string ages_dat_range(int first, int last, int step) {
  std::string text;
  int position = 0;
  for (int age = first; age <= last; age += step) {
    text += std::to_string(++position) + " " + std::to_string(age) + "\n";
  }
  return text;
}

// A double as both deliverables write it in a list record: 17 significant digits (Windows)
// and 16 (Linux). Any 17 significant digits pin the bits of a double.
struct Digits {
  std::string_view windows;
  std::string_view linux_;
};

// Zero shows both rules of the notation. Its leading 0 counts as a digit, so 16 decimals follow on
// Windows and 15 on Linux, and Linux adds an exponent that the other values here do not carry.
// With two digits before the point, as in 10, the decimals drop to 15 and 14.
constexpr Digits kZero{"0.0000000000000000", "0.000000000000000E+00"};
constexpr Digits kTen{"10.000000000000000", "10.00000000000000"};
constexpr Digits kTwenty{"20.000000000000000", "20.00000000000000"};
constexpr Digits kThirty{"30.000000000000000", "30.00000000000000"};
constexpr Digits kFifteen{"15.000000000000000", "15.00000000000000"};
constexpr Digits kTwelveAndAHalf{"12.500000000000000", "12.50000000000000"};
constexpr Digits kMinusFive{"-5.0000000000000000", "-5.000000000000000"};

// The fixture turns expected numbers and knots into the exact text of the profile under test, and
// cuts the knot stage out of a whole run's standard output. The tests compare the two as strings,
// so a change to a builder changes what many tests expect.
class KnotStage : public ProfileTest {
 protected:
  // The stop message goes to standard error while the exit status stays 0, which sets a stop apart
  // from a fault. Mind the order: pick takes the Linux text first and the Windows text second,
  // whereas Digits lists Windows first.
  std::string stop_veltrano() const { return pick("Veltrano\n", "STOP Veltrano\n"); }

  // On Linux a value is one blank and its digits, so the width follows the number. On Windows it
  // is one blank, the digits right-justified in 20 columns and five blanks, 26 characters for any
  // value here. The trailing blanks belong to the record, so a line ending in a value has them
  // before its line end.
  std::string list_double(const Digits& digits) const {
    if (!windows()) return " " + std::string(digits.linux_);
    return " " + right(std::string(digits.windows), 20) + "     ";
  }

  std::string count_line(int nknots) const {
    return " no. of user-specified knots =" + list_int(nknots) + eol();
  }
  std::string knot_line(int i, const Digits& knot) const {
    return " knot" + list_int(i) + list_double(knot) + eol();
  }
  // Numbers the knots from 1 in the order given, as the program does with the lines of the knots
  // file; the values are not sorted.
  std::string knot_lines(std::initializer_list<Digits> knots) const {
    std::string text;
    int i = 0;
    for (const Digits& knot : knots)
      text += knot_line(++i, knot);
    return text;
  }
  // The echo of the extended knot vector, without its line end.
  std::string echo(std::initializer_list<Digits> tvec) const {
    std::string line = " (Extended) Vector of knots ";
    for (const Digits& knot : tvec)
      line += list_double(knot);
    return line;
  }

  // The part of standard output that the knot stage wrote: from its first line up to the
  // closing report, or to the end after a stop or a fault.
  std::string knot_stage(const std::string& out) const {
    // Which of these lines opens the stage depends on the run: the count line with a knots file,
    // the missing-file line without one, and the echo alone when -eq is combined with -v.
    static constexpr std::string_view kFirstLines[] = {
        " no. of user-specified knots =", "File \"knots\"", "No. of knots ?",
        " (Extended) Vector of knots "};
    std::size_t begin = std::string::npos;
    // Walks the output by line starts. The view taken at each start runs on to the end of the
    // output, not to the line end, which is enough because only prefixes are tested.
    for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
      const std::string_view line = std::string_view(out).substr(at);
      const bool starts_stage =
          std::any_of(std::begin(kFirstLines), std::end(kFirstLines),
                      [&](std::string_view p) { return line.starts_with(p); });
      // Only the first match sets the start. Later matches, such as the echo after the count line,
      // lie inside the stage and must not move it.
      if (begin == std::string::npos && starts_stage) begin = at;
      if (line.starts_with(" number of ages")) {
        // The closing report can come with no knot stage before it, as in a quiet -eq run; the
        // result is then empty rather than a slice from an invalid position.
        return begin == std::string::npos ? "" : out.substr(begin, at - begin);
      }
      // Leaves before the loop step when no further line end exists. Without this, find would give
      // npos, npos + 1 wraps to 0, and the scan would start again at the top for ever.
      if (out.find('\n', at) == std::string::npos) break;
    }
    return begin == std::string::npos ? "" : out.substr(begin);
  }

  // The echo line of the extended vector, without its line end; empty when there is none.
  std::string echo_line(const std::string& out) const {
    const std::string stage = knot_stage(out);
    const std::size_t at = stage.find(" (Extended) Vector of knots ");
    if (at == std::string::npos) return "";
    // The search for the line end starts at the echo, not at the start of the stage, since count
    // and knot lines may stand before it. If no line end followed, the length would exceed the
    // rest and substr would return everything up to the end.
    return stage.substr(at, stage.find(eol(), at) - at);
  }

  // The first three lines of the closing report. Its opening words are also what knot_stage looks
  // for as the end of the stage, so the two have to change together.
  std::string report_head(int nages, int first, int last, int ideg) const {
    return " number of ages            = " + list_int(nages) + eol() +
           "  ... range                  " + list_int(first) + list_int(last) + eol() +
           " degree of polynomial      = " + list_int(ideg) + eol();
  }
};

using Names = std::vector<std::string>;

// --- user knots from the "knots" file ---------------------------------------------------

TEST_P(KnotStage, CountLineAlwaysKnotLinesAndEchoOnlyWhenVerbose) {
  // The line builders of this file against a knot line written out in full.
  ASSERT_EQ(
      knot_line(2, kTen),
      pick(" knot 2 10.00000000000000", " knot           2   10.000000000000000     ") + eol());
  TempDir dir;
  // The ages stop at 19 because the last knot, 20, has to lie above the last age. With an age of
  // 20 the run would end at the coverage check.
  dir.write("ages.dat", ages_dat_range(0, 19, 1));
  dir.write("knots", "0\n10\n20\n");

  const RunResult quiet = run_in(dir, profile(), {"-d2"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // Without -v the count line is the whole knot stage: neither the knots nor the extended vector
  // appear.
  EXPECT_EQ(knot_stage(quiet.out), count_line(3));
  EXPECT_TRUE(quiet.out.starts_with(count_line(3)));
  // The name carries the degree as a letter, L, Q or C, and the number of basis functions in two
  // digits: knots + degree - 1. Here that is 3 + 2 - 1 = 4, hence Q04.
  EXPECT_EQ(output_files(dir), Names{"veltran_Q04.dat"});

  const RunResult verbose = run_in(dir, profile(), {"-v", "-d2"});
  EXPECT_EQ(verbose.status, 0);
  EXPECT_EQ(knot_stage(verbose.out),
            count_line(3) + knot_lines({kZero, kTen, kTwenty}) +
                echo({kZero, kZero, kZero, kTen, kTwenty, kTwenty, kTwenty}) + eol());
}

TEST_P(KnotStage, ClampedExtensionRepeatsTheEndKnotsDegreeTimes) {
  // Case is kept a plain aggregate on purpose of lifetime: brace initialization then keeps the
  // arrays behind the initializer_list members alive as long as the cases array. A constructor
  // that stored the list would leave it pointing at an array that is gone.
  struct Case {
    const char* degree_option;
    std::initializer_list<Digits> tvec;
    const char* output_file;
  };
  // Each end knot appears degree + 1 times, once as itself and degree times as an added copy, so
  // the vector has 3 + 2 * degree entries: 5, 7 and 9. The file numbers follow as 3, 4 and 5.
  const Case cases[] = {
      {"-d1", {kZero, kZero, kTen, kTwenty, kTwenty}, "veltran_L03.dat"},
      {"-d2", {kZero, kZero, kZero, kTen, kTwenty, kTwenty, kTwenty}, "veltran_Q04.dat"},
      {"-d3",
       {kZero, kZero, kZero, kZero, kTen, kTwenty, kTwenty, kTwenty, kTwenty},
       "veltran_C05.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degree_option);
    TempDir dir;
    dir.write("ages.dat", ages_dat_range(0, 19, 1));
    dir.write("knots", "0\n10\n20\n");
    const RunResult result = run_in(dir, profile(), {"-v", c.degree_option});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(echo_line(result.out), echo(c.tvec));
    EXPECT_EQ(output_files(dir), Names{c.output_file});
  }
}

TEST_P(KnotStage, KnotsFileForms) {
  struct Case {
    const char* what;
    const char* knots;
    std::initializer_list<Digits> kvec;
  };
  // Every list starts at or below 0 and ends at 20, so the ages 0 to 19 are covered and the run
  // reaches the echo. In the row with text, 30 and 40 stand after the line that ends the list and
  // are not counted. In the row out of order, 30 keeps its second place.
  const Case cases[] = {
      {"line feeds", "0\n10\n20\n", {kZero, kTen, kTwenty}},
      {"carriage return and line feed", "0\r\n10\r\n20\r\n", {kZero, kTen, kTwenty}},
      {"last line without its line end", "0\n10\n20", {kZero, kTen, kTwenty}},
      {"a remark after the knot", "0\n12.5 remark\n20\n", {kZero, kTwelveAndAHalf, kTwenty}},
      {"empty and blank lines before, between and after",
       "\n\n0\n\n   \n10\n\t\n20\n\n\n",
       {kZero, kTen, kTwenty}},
      {"a line of text ends the list", "0\n10\n20\nend of list\n30\n40\n", {kZero, kTen, kTwenty}},
      {"knots out of order are kept", "0\n30\n10\n20\n", {kZero, kThirty, kTen, kTwenty}},
      {"other forms of a real", "-5\n1.5d1\n2E1\n", {kMinusFive, kFifteen, kTwenty}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("ages.dat", ages_dat_range(0, 19, 1));
    dir.write("knots", c.knots);
    const RunResult result = run_in(dir, profile(), {"-v", "-d1"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");

    // At degree 1 the extension adds one copy of each end knot. The expected vector is made from
    // the knots themselves, so a new row needs only its kvec: 0, 12.5, 20 becomes 0, 0, 12.5, 20,
    // 20.
    std::vector<Digits> tvec(c.kvec);
    tvec.insert(tvec.begin(), *c.kvec.begin());
    tvec.push_back(*(c.kvec.end() - 1));
    std::string expected = count_line(static_cast<int>(c.kvec.size()));
    int i = 0;
    for (const Digits& knot : c.kvec)
      expected += knot_line(++i, knot);
    expected += " (Extended) Vector of knots ";
    for (const Digits& knot : tvec)
      expected += list_double(knot);
    expected += eol();
    EXPECT_EQ(knot_stage(result.out), expected);
  }
}

TEST_P(KnotStage, CoverageCheck) {
  struct Case {
    const char* what;
    const char* knots;
    std::initializer_list<int> ages;
    bool passes;
    Digits first_knot;
    Digits last_knot;
  };
  // The two ends are treated differently. The first knot may equal the first age, but the last
  // knot must be greater than the last age: 20 covers 19 and does not cover 20. A single knot
  // equal to a single age therefore fails at its upper end. Rows that pass leave the two Digits
  // empty, as only the stop message uses them.
  const Case cases[] = {
      {"first knot equal to the first age", "0\n10\n20\n", {0, 5, 10, 19}, true, {}, {}},
      {"first knot below the first age", "-5\n10\n20\n", {0, 5, 10, 19}, true, {}, {}},
      {"last knot equal to the last age", "0\n10\n20\n", {0, 10, 20}, false, kZero, kTwenty},
      {"first knot above the first age",
       "5\n10\n30\n",
       {0, 10, 20},
       false,
       {"5.0000000000000000", "5.000000000000000"},
       kThirty},
      {"a single knot on a single age", "10\n", {10}, false, kTen, kTen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("ages.dat", ages_dat(c.ages));
    dir.write("knots", c.knots);
    const RunResult result = run_in(dir, profile(), {"-d1"});
    EXPECT_EQ(result.status, 0);
    // Counts line ends to get the number of knots, so the knots text of a row must have exactly
    // one knot on each line and a line end after the last one.
    const int nknots = static_cast<int>(std::count(c.knots, c.knots + std::strlen(c.knots), '\n'));
    if (c.passes) {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(knot_stage(result.out), count_line(nknots));
      EXPECT_EQ(output_files(dir).size(), 1u);
      continue;
    }
    const int first_age = *c.ages.begin();
    const int last_age = *(c.ages.end() - 1);
    // The whole output is compared, not only the knot stage, which also shows that nothing is
    // printed after the stop. The message gives the first and last knot as reals and the first and
    // last age as integers.
    EXPECT_EQ(result.out, count_line(nknots) + " range of ages and knots specified disagree !" +
                              eol() + " external knots given =" + list_double(c.first_knot) +
                              list_double(c.last_knot) + eol() + " range of ages found  =" +
                              list_int(first_age) + list_int(last_age) + eol());
    EXPECT_EQ(result.err, stop_veltrano());
    EXPECT_EQ(output_files(dir), Names{});
  }
}

TEST_P(KnotStage, EqOptionLeavesAnExistingKnotsFileUnread) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 30, 40, 50, 60}));
  // Read, this file would fail the coverage check.
  dir.write("knots", "45\n50\n");

  const RunResult quiet = run_in(dir, profile(), {"-d2", "-eq3"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_TRUE(quiet.out.starts_with(report_head(5, 20, 60, 2))) << quiet.out;
  EXPECT_EQ(output_files(dir), Names{"veltran_Q04.dat"});

  const RunResult verbose = run_in(dir, profile(), {"-v", "-d2", "-eq3"});
  EXPECT_EQ(verbose.status, 0);
  // The spacing is (60 - 20) / (3 - 1) = 20, which gives the knots 20, 40 and 60. Degree 2 adds
  // two auxiliary knots on each side at the same spacing: -20 and 0 below, 80 and 100 above.
  EXPECT_EQ(knot_stage(verbose.out), echo({{"-20.000000000000000", "-20.00000000000000"},
                                           kZero,
                                           kTwenty,
                                           {"40.000000000000000", "40.00000000000000"},
                                           {"60.000000000000000", "60.00000000000000"},
                                           {"80.000000000000000", "80.00000000000000"},
                                           {"100.00000000000000", "100.0000000000000"}}) +
                                         eol());
}

TEST_P(KnotStage, MissingKnotsFileLineThenThePromptForTheNumberOfKnots) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 30, 40, 50, 60}));
  const RunResult result = run_in(dir, profile(), {"-d2"}, "3\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Both lines are fixed-layout records: no leading blank.
  EXPECT_EQ(result.out, "File \"knots\" does not exist !" + eol() + "No. of knots ?" + eol() +
                            report_head(5, 20, 60, 2) + " number of knots           = " +
                            list_int(3) + eol() + " number of RR coefficients = " + list_int(4) +
                            eol() + " Uniform spline with auxiliary knots outside range" + eol() +
                            " output file               : \"veltran_Q04.dat \"" + eol());
  EXPECT_EQ(output_files(dir), Names{"veltran_Q04.dat"});
}

// --- equidistant knots ------------------------------------------------------------------

TEST_P(KnotStage, EquidistantKnotVectors) {
  struct Case {
    const char* what;
    std::initializer_list<int> ages;
    std::vector<std::string> options;
    std::initializer_list<Digits> tvec;
  };
  // With n knots the spacing dk is (last age - first age) / (n - 1), and degree many auxiliary
  // knots are added on each side. For ages 20 to 60 and n = 5, dk is 10 and the cubic vector runs
  // from 20 - 30 = -10 to 60 + 30 = 90. Here the last inner knot may sit on the last age, which
  // stops a run with user knots.
  const Case cases[] = {
      {"linear, ages 20 to 30, 3 knots: dk 5",
       {20, 25, 30},
       {"-d1", "-eq3"},
       {kFifteen,
        kTwenty,
        {"25.000000000000000", "25.00000000000000"},
        kThirty,
        {"35.000000000000000", "35.00000000000000"}}},
      {"cubic, ages 20 to 60, 5 knots: dk 10",
       {20, 30, 40, 50, 60},
       {"-d3", "-eq5"},
       {{"-10.000000000000000", "-10.00000000000000"},
        kZero,
        kTen,
        kTwenty,
        kThirty,
        {"40.000000000000000", "40.00000000000000"},
        {"50.000000000000000", "50.00000000000000"},
        {"60.000000000000000", "60.00000000000000"},
        {"70.000000000000000", "70.00000000000000"},
        {"80.000000000000000", "80.00000000000000"},
        {"90.000000000000000", "90.00000000000000"}}},
      // Each knot from its own index: kvec(5) = 4 * dk + 20 is 0x1.7555555555556p+5 and
      // kvec(7) exactly 60, where a running sum would give 46.666666666666664 and
      // 59.99999999999999.
      {"linear, ages 20 to 60, 7 knots: dk nearest to 20/3",
       {20, 40, 60},
       {"-d1", "-eq7"},
       {{"13.333333333333332", "13.33333333333333"},
        kTwenty,
        {"26.666666666666668", "26.66666666666667"},
        {"33.333333333333336", "33.33333333333334"},
        {"40.000000000000000", "40.00000000000000"},
        {"46.666666666666671", "46.66666666666667"},
        {"53.333333333333336", "53.33333333333334"},
        {"60.000000000000000", "60.00000000000000"},
        {"66.666666666666671", "66.66666666666667"}}},
      // kvec(12) = 11 * dk is 0x1.9000000000001p+5, the double next above 50; the right
      // auxiliary knots count from the last age: 50 + dk, 50 + 2 * dk.
      {"quadratic, ages 0 to 50, 12 knots: dk nearest to 50/11",
       {0, 25, 50},
       {"-d2", "-eq12"},
       {{"-9.0909090909090917", "-9.090909090909092"},
        {"-4.5454545454545459", "-4.545454545454546"},
        kZero,
        {"4.5454545454545459", "4.545454545454546"},
        {"9.0909090909090917", "9.090909090909092"},
        {"13.636363636363637", "13.63636363636364"},
        {"18.181818181818183", "18.18181818181818"},
        {"22.727272727272730", "22.72727272727273"},
        {"27.272727272727273", "27.27272727272727"},
        {"31.818181818181820", "31.81818181818182"},
        {"36.363636363636367", "36.36363636363637"},
        {"40.909090909090914", "40.90909090909091"},
        {"45.454545454545460", "45.45454545454546"},
        {"50.000000000000007", "50.00000000000001"},
        {"54.545454545454547", "54.54545454545455"},
        {"59.090909090909093", "59.09090909090909"}}},
      {"a single age: dk 0, every knot on the age",
       {20},
       {"-d2", "-eq3"},
       {kTwenty, kTwenty, kTwenty, kTwenty, kTwenty, kTwenty, kTwenty}},
      {"ages out of order: the last below the first, dk negative",
       {60, 40, 20},
       {"-d1", "-eq3"},
       {{"80.000000000000000", "80.00000000000000"},
        {"60.000000000000000", "60.00000000000000"},
        {"40.000000000000000", "40.00000000000000"},
        kTwenty,
        kZero}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("ages.dat", ages_dat(c.ages));
    // The options are copied because the cases are const. The added -v is what makes the program
    // print the extended vector.
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.begin(), "-v");
    const RunResult result = run_in(dir, profile(), arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // On the equidistant path the echo is the only line of the knot stage.
    EXPECT_EQ(knot_stage(result.out), echo(c.tvec) + eol());
  }
}

TEST_P(KnotStage, EchoOfTheExtendedVectorInBothLayouts) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 30, 40, 50, 60}));
  const RunResult result = run_in(dir, profile(), {"-v", "-d2", "-eq3"});
  EXPECT_EQ(result.status, 0);
  // The expected line is written out in full, so the layout is checked against fixed text and not
  // only against the helpers that the other tests use.
  const std::string expected = pick(
      " (Extended) Vector of knots  -20.00000000000000 0.000000000000000E+00 20.00000000000000 "
      "40.00000000000000 60.00000000000000 80.00000000000000 100.0000000000000",
      " (Extended) Vector of knots   -20.000000000000000        0.0000000000000000        "
      "20.000000000000000        40.000000000000000        60.000000000000000        "
      "80.000000000000000        100.00000000000000     ");
  // The heading has 28 characters. On Windows seven values of 26 give 28 + 182 = 210. On Linux,
  // with the blank before each value, -20 takes 19, zero 22 and the other five 18 each: 28 + 131 =
  // 159. The count guards the literals above against a lost or added blank.
  EXPECT_EQ(expected.size(), windows() ? 210u : 159u);
  // Checks the builder before the program's output, and ends the test if it differs, since a wrong
  // echo helper would make the vector tests compare against wrong text.
  ASSERT_EQ(echo({{"-20.000000000000000", "-20.00000000000000"},
                  kZero,
                  kTwenty,
                  {"40.000000000000000", "40.00000000000000"},
                  {"60.000000000000000", "60.00000000000000"},
                  {"80.000000000000000", "80.00000000000000"},
                  {"100.00000000000000", "100.0000000000000"}}),
            expected);
  EXPECT_EQ(echo_line(result.out), expected);
  // echo_line has already cut the line at its end, so this search confirms that the profile's line
  // end follows directly after the last value.
  EXPECT_NE(result.out.find(expected + eol()), std::string::npos);
}

TEST_P(KnotStage, EquidistantNumberOfKnotsFromThePrompt) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({20, 25, 30}));
  // The answer has blanks before the number and words after it; only the 3 counts. With ages 20 to
  // 30 the spacing is 5, and degree 1 adds one knot on each side, 15 and 35.
  const RunResult result = run_in(dir, profile(), {"-v", "-d1"}, "  3  more words\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(knot_stage(result.out), "File \"knots\" does not exist !" + eol() + "No. of knots ?" +
                                        eol() +
                                        echo({kFifteen,
                                              kTwenty,
                                              {"25.000000000000000", "25.00000000000000"},
                                              kThirty,
                                              {"35.000000000000000", "35.00000000000000"}}) +
                                        eol());
  EXPECT_EQ(output_files(dir), Names{"veltran_L03.dat"});
}

TEST_P(KnotStage, MostBasisFunctionsThatFitTheOutputFile) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int user_knots;  // 0: equidistant
    const char* output_file;
  };
  // Each row comes to 99 basis functions, the largest number that two digits in the file name can
  // hold: 97 + 3 - 1 for cubic and 99 + 1 - 1 for linear.
  const Case cases[] = {
      {"cubic, 97 equidistant knots", {"-d3", "-eq97"}, 0, "veltran_C99.dat"},
      {"linear, 99 equidistant knots", {"-d1", "-eq99"}, 0, "veltran_L99.dat"},
      {"linear, 99 user knots", {"-d1"}, 99, "veltran_L99.dat"},
      {"cubic, 97 user knots", {"-d3"}, 97, "veltran_C99.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("ages.dat", ages_dat({0, 50}));
    std::string knots;
    // The knots are 0, 1, 2 and so on, so even the shorter list ends at 96, well above the last
    // age of 50, and the coverage check passes.
    for (int k = 0; k < c.user_knots; ++k)
      knots += std::to_string(k) + "\n";
    if (c.user_knots > 0) dir.write("knots", knots);
    const RunResult result = run_in(dir, profile(), c.options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(output_files(dir), Names{c.output_file});
  }
}

// --- faults of unusable knots -----------------------------------------------------------

TEST_P(KnotStage, UnusableKnotsAreAFaultBeforeAnythingFurther) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* knots;  // nullptr: no "knots" file
    const char* answers;
    std::string out;  // standard output up to the fault
  };
  // Both lines are printed before the answer is read, so an unusable answer still leaves them in
  // the output. The -eq rows leave it empty, because they ask nothing.
  const std::string no_knots_prompt =
      "File \"knots\" does not exist !" + eol() + "No. of knots ?" + eol();
  // These two strings must live as long as the cases array, which stores only the pointers from
  // c_str(). Changing them after that could leave the pointers invalid.
  std::string too_many_knots;
  for (int k = 0; k < 100; ++k)
    too_many_knots += std::to_string(k) + "\n";
  std::string too_many_cubic_knots;
  for (int k = 0; k < 98; ++k)
    too_many_cubic_knots += std::to_string(k) + "\n";
  // The rows just over the limit all reach 100 basis functions: 100 + 1 - 1, 98 + 3 - 1 and 99 + 2
  // - 1. For one knot the spacing would divide by n - 1 = 0. An empty knots text still creates the
  // file and gives a count of 0, while nullptr creates none and leads to the prompt or to -eq.
  const Case cases[] = {
      {"an empty knots file", {"-d1"}, "", "", count_line(0)},
      {"a knots file of blank lines", {"-d1"}, "\n  \n\t\n", "", count_line(0)},
      {"a knots file whose first line is text", {"-d1"}, "none\n0\n100\n", "", count_line(0)},
      {"an infinite last knot", {"-d1"}, "0\n10\ninf\n", "", count_line(3)},
      {"an infinite knot between", {"-d1"}, "0\n-inf\n100\n", "", count_line(3)},
      {"a first knot that is not a number", {"-d1"}, "nan\n10\n100\n", "", count_line(3)},
      // The coverage check would fail on this first knot; the fault comes first.
      {"an infinite first knot", {"-d1"}, "inf\n10\n100\n", "", count_line(3)},
      {"100 user knots, linear", {"-d1"}, too_many_knots.c_str(), "", count_line(100)},
      {"98 user knots, cubic", {"-d3"}, too_many_cubic_knots.c_str(), "", count_line(98)},
      {"-eq1", {"-d2", "-eq1"}, nullptr, "", ""},
      {"-eq0", {"-d2", "-eq0"}, nullptr, "", ""},
      {"-eq-4", {"-d2", "-eq-4"}, nullptr, "", ""},
      {"1 knot at the prompt", {"-d2"}, nullptr, "1\n", no_knots_prompt},
      {"0 knots at the prompt", {"-d1"}, nullptr, "0\n", no_knots_prompt},
      {"100 equidistant knots, linear", {"-d1", "-eq100"}, nullptr, "", ""},
      {"98 equidistant knots, cubic", {"-d3", "-eq98"}, nullptr, "", ""},
      {"99 knots at the prompt, quadratic", {"-d2"}, nullptr, "99\n", no_knots_prompt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("ages.dat", ages_dat({0, 5, 50}));
    if (c.knots != nullptr) dir.write("knots", c.knots);
    const RunResult result = run_in(dir, profile(), c.options, c.answers);
    EXPECT_EQ(result.status, fault_status());
    EXPECT_EQ(result.out, c.out);
    // Only the prefix and the final line end of the report are fixed, so its wording can change
    // without breaking these rows.
    EXPECT_TRUE(result.err.starts_with("veltrano: ")) << result.err;
    EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
    EXPECT_EQ(output_files(dir), Names{});
  }
}

// The number of basis functions is known once the knots cover the ages: the fault comes after
// the knot lines and the coverage check.
TEST_P(KnotStage, TooManyUserKnotsFaultAfterTheKnotLines) {
  TempDir dir;
  std::string ages;
  for (int age = 0; age <= 98; ++age)
    ages += std::to_string(age) + "\n";
  std::string knots;
  std::string expected = count_line(100);
  for (int k = 0; k < 100; ++k) {
    knots += std::to_string(k) + "\n";
    // Builds 17 significant digits by hand: one digit before the point leaves 16 decimals, two
    // digits leave 15. So 7 becomes "7." with 16 zeros and 42 becomes "42." with 15,
    // right-justified in 20 columns.
    const std::string windows_digits =
        right(std::to_string(k) + "." + std::string(k < 10 ? 16 : 15, '0'), 20);
    // The same with 16 significant digits, so 15 or 14 decimals. Zero has its own form with an
    // exponent and cannot come from the general rule.
    const std::string linux_digits =
        k == 0 ? "0.000000000000000E+00"
               : std::to_string(k) + "." + std::string(k < 10 ? 15 : 14, '0');
    expected += " knot" + list_int(k + 1) +
                (windows() ? " " + windows_digits + "     " : " " + linux_digits) + eol();
  }
  dir.write("knots", knots);
  // The ages come from the answers instead of an ages.dat file. The last knot, 99, lies above 98,
  // so the coverage check passes and the run gets as far as the limit on basis functions.
  const RunResult result = run_in(dir, profile(), {"-a", "-d1", "-v"}, "0\n98\n1\n");
  EXPECT_EQ(result.status, fault_status());
  // knot_stage drops what the program prints before the count line. The expected text ends with
  // the last knot line: despite -v there is no echo, as the fault comes before it.
  EXPECT_EQ(knot_stage(result.out), expected);
  EXPECT_TRUE(result.err.starts_with("veltrano: ")) << result.err;
  EXPECT_NE(result.err.find("100 knots"), std::string::npos) << result.err;
  EXPECT_EQ(output_files(dir), Names{});
}

// However many knots the file holds, knots that do not cover the ages are the stop.
TEST_P(KnotStage, TooManyUserKnotsThatDoNotCoverTheAgesStop) {
  TempDir dir;
  dir.write("ages.dat", ages_dat_range(0, 10, 1));
  std::string knots;
  for (int k = 0; k <= 118; ++k)
    knots += std::to_string(k) + "\n";
  // The last line of the file decides, not the largest knot. The 119 knots from 0 to 118 would
  // cover the ages, but the 120th is 10, which is not above the last age of 10. With degree 1 the
  // count is also over the limit, yet the run stops with status 0.
  dir.write("knots", knots + "10\n");
  const RunResult result = run_in(dir, profile(), {"-d1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(knot_stage(result.out),
            count_line(120) + " range of ages and knots specified disagree !" + eol() +
                " external knots given =" + list_double(kZero) + list_double(kTen) + eol() +
                " range of ages found  =" + list_int(0) + list_int(10) + eol());
  EXPECT_EQ(result.err, stop_veltrano());
  EXPECT_EQ(output_files(dir), Names{});
}

// A knots line that begins with a comma or a slash counts as a knot but gives it no value: a
// fault. The first and the last knot are looked at right after the read pass, since the
// coverage check compares them; a knot between them once the check has passed.
TEST_P(KnotStage, KnotWithoutAValueIsAFault) {
  struct Case {
    const char* what;
    const char* knots;
    int last_age;
    std::initializer_list<Digits> echoed;  // the knot lines, a knot without a value as 0
    bool covered;
    const char* reason;  // a part of the report; the stop when the knots do not cover the ages
  };
  // In the row with a slash for the last knot, the values 5, 10 and 0 would not cover ages 0 to 30
  // either. A fault is still expected, because an end knot without a value is caught before the
  // comparison. In the last row both end knots have values and 20 is below 30, so the stop comes
  // first and the missing middle value goes unreported.
  const Case cases[] = {
      {"a null knot between", "0\n,\n20\n", 10, {kZero, kZero, kTwenty}, true, "knot 2 "},
      {"a slash between", "0\n/ 7\n20\n", 10, {kZero, kZero, kTwenty}, true, "knot 2 "},
      {"a null first knot", ",\n10\n20\n", 10, {kZero, kTen, kTwenty}, true, "knot 1 "},
      {"a slash for the last knot",
       "5\n10\n/\n",
       30,
       {{"5.0000000000000000", "5.000000000000000"}, kTen, kZero},
       true,
       "knot 3 "},
      {"a null knot between, ages not covered",
       "0\n,\n20\n",
       30,
       {kZero, kZero, kTwenty},
       false,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("ages.dat", ages_dat_range(0, c.last_age, 1));
    dir.write("knots", c.knots);
    const RunResult result = run_in(dir, profile(), {"-v", "-d1"});
    std::string expected = count_line(3) + knot_lines(c.echoed);
    if (c.covered) {
      EXPECT_EQ(result.status, fault_status());
      EXPECT_EQ(knot_stage(result.out), expected);
      EXPECT_TRUE(result.err.starts_with("veltrano: ")) << result.err;
      // The reason ends in a blank so that "knot 2 " does not also match a number such as 20. It
      // is read only in this branch; the row with the stop holds nullptr there, which must not
      // reach find.
      EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
      EXPECT_NE(result.err.find("line"), std::string::npos) << result.err;
    } else {
      // The end knots and ages below are written out for the single row that takes this branch.
      // Another row with covered set to false would need the same values, or they would have to
      // come from the case.
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(knot_stage(result.out),
                expected + " range of ages and knots specified disagree !" + eol() +
                    " external knots given =" + list_double(kZero) + list_double(kTwenty) + eol() +
                    " range of ages found  =" + list_int(0) + list_int(30) + eol());
      EXPECT_EQ(result.err, stop_veltrano());
    }
    EXPECT_EQ(output_files(dir), Names{});
  }
}

TEST_P(KnotStage, NonFiniteKnotFaultsAfterTheKnotLinesBeforeTheCheck) {
  TempDir dir;
  dir.write("ages.dat", ages_dat({0, 50}));
  dir.write("knots", "0\n10\n100\nnan\n");
  const RunResult result = run_in(dir, profile(), {"-v", "-d1"});
  EXPECT_EQ(result.status, fault_status());
  const std::string stage = knot_stage(result.out);
  // How a knot that is not a number is echoed is not pinned; the lines before it are.
  const std::string finite_lines =
      count_line(4) + knot_lines({kZero, kTen, {"100.00000000000000", "100.0000000000000"}});
  EXPECT_TRUE(stage.starts_with(finite_lines + " knot" + list_int(4))) << stage;
  // Five lines are the count line and four knot lines. The run has no closing report, so the stage
  // reaches to the end of the output and anything printed after the last knot would raise the
  // count.
  EXPECT_EQ(std::count(stage.begin(), stage.end(), '\n'), 5);
  EXPECT_EQ(stage.find("range of ages"), std::string::npos);
  EXPECT_EQ(stage.find("(Extended)"), std::string::npos);
  EXPECT_TRUE(result.err.starts_with("veltrano: ")) << result.err;
  EXPECT_EQ(output_files(dir), Names{});
}

// Runs each test above once for every entry of kProfiles, with profile_name naming the instances.
// The fixture's helpers follow the current profile, so a new expectation must hold, or be chosen
// with pick, for both layouts.
INSTANTIATE_TEST_SUITE_P(BothProfiles, KnotStage, ::testing::ValuesIn(kProfiles), profile_name);

}  // namespace
}  // namespace veltrano::testing
