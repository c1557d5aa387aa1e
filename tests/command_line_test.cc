// Whole runs that exercise the command-line scan: the usage text, the option list, the option
// echo, the stop for a bad degree, how arguments are matched and cut, and the faults of a value
// that does not read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "run_harness.h"

namespace veltrano::testing {
namespace {

std::string usage_text(const Profile& profile) {
  const std::string input = is_windows(profile) ? "Input: " : "Input : ";
  return join(
      {
          " Program VELTRANO : set up B-spline functions    ",
          " " + std::string(48, '-'),
          " " + input + "file \"ages.out\"",
          " " + input + "File \"knots\" with user-defined knots (one per line)",
          " " + input + "Options via command line or interactively",
          " " + blanks(8) + "- degree of spline (1=linear, 2=quadratic, 3=cubic)",
          " " + blanks(8) + "- absence of \"knots\" selects a uniform spline with",
          " " + blanks(10) + "auxiliary knots equi-distant outside range",
          " " + blanks(8) + "- for \"ages.out\" absent, user is prompted for age",
          " " + blanks(10) + "range and step size ",
      },
      line_end(profile));
}

std::string option_list(const Profile& profile) {
  std::vector<std::string> list = {
      " Valid command line options :",
      "-h       produces this message",
  };
  if (is_windows(profile)) list.push_back("-u       how to use it");
  list.push_back("-v       verbose screen output");
  list.push_back("-a       specify range of ages & step size");
  list.push_back("-dx      for x=1,2,3 : degree of spline");
  list.push_back("-eqx     for x=1,2,... : uniform spline with x knots");
  return join(list, line_end(profile));
}

const std::string kEchoHeader = "  **** Command line options ***";

std::string degree_echo(std::string_view degree) {
  return " Degree of spline" + blanks(12) + "=" + right(degree, 12);
}

std::string knots_echo(std::string_view count) {
  return " Uniform spline with" + blanks(9) + "=" + right(count, 12) + " knots";
}

const std::string kDegreePrompt = " degree ? (1=linear, 2=quad., 3=cubic)";

// What a run writes after the scan when it is ended at the range check: the degree prompt
// (unless "-d" gave the degree), the missing ages file, the two age prompts and the error.
std::string tail_to_range_error(const Profile& profile, bool degree_given) {
  std::vector<std::string> tail;
  if (!degree_given) tail.push_back(kDegreePrompt);
  tail.push_back(" Fileages.dat" + blanks(12) + "does not exist !");
  tail.push_back(" Minimum age ?");
  tail.push_back(" Maximum age ?");
  tail.push_back(" error : max. age must be greater than min. age");
  return join(tail, line_end(profile));
}

std::string answers_to_range_error(bool degree_given) {
  return std::string(degree_given ? "" : "1\n") + "20\n20\n";
}

void expect_fault(const RunResult& result, int status, const std::string& out) {
  EXPECT_EQ(result.status, status);
  EXPECT_EQ(result.out, out);
  EXPECT_TRUE(result.err.starts_with("veltrano: ")) << result.err;
  EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
}

std::string describe(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments)
    text += "[" + argument + "]";
  return text;
}

class CommandLineTest : public ProfileTest {
 protected:
  RunResult run(const std::vector<std::string>& arguments, std::string_view input = "") const {
    return run_in(dir_, profile(), arguments, input);
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

TEST_P(CommandLineTest, UsageTextEndsTheRunSilently) {
  const std::vector<std::vector<std::string>> cases = {
      {"-u"},       {"-U"},        {"-usage"},   {"-u", "-d9"},
      {"-u", "-h"}, {"-u", "-dx"}, {"-v", "-u"}, {"-d2", "-eq5", "-u"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(describe(arguments));
    const RunResult result = run(arguments, "2\n");
    EXPECT_EQ(result.out, usage_text(profile()));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

TEST_P(CommandLineTest, OptionListBeforeUsageText) {
  const RunResult result = run({"-h", "-u"});
  EXPECT_EQ(result.out, option_list(profile()) + usage_text(profile()));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// "-h" does not end the run: the degree prompt follows, here answered with a bad degree.
TEST_P(CommandLineTest, OptionListAndTheRunGoesOn) {
  struct Case {
    std::vector<std::string> arguments;
    int lists;
  };
  const std::vector<Case> cases = {
      {{"-h"}, 1}, {{"-H"}, 1}, {{"-help"}, 1}, {{"-hv"}, 1}, {{"-h", "-h"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.arguments));
    const RunResult result = run(c.arguments, "0\n");
    std::string expected;
    for (int i = 0; i < c.lists; ++i)
      expected += option_list(profile());
    expected += kDegreePrompt + std::string(line_end(profile()));
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, wrong_degree_stop(profile()));
    EXPECT_EQ(result.status, 0);
  }
}

TEST_P(CommandLineTest, OptionEchoComesAfterTheWholeScan) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"-v", "-h"}, {"-h", "-v"}}) {
    SCOPED_TRACE(describe(arguments));
    const RunResult result = run(arguments, "0\n");
    EXPECT_EQ(result.out,
              option_list(profile()) + join({kEchoHeader, kDegreePrompt}, line_end(profile())));
    EXPECT_EQ(result.err, wrong_degree_stop(profile()));
    EXPECT_EQ(result.status, 0);
  }
}

// Each run is ended at the range check, so everything the scan decided shows in the option
// echo (or its absence) and in whether the degree prompt comes.
TEST_P(CommandLineTest, ScanSettingsShowInTheEcho) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> echo;
    bool degree_given;
  };
  const std::string zeros26(26, '0');
  const std::vector<Case> cases = {
      {{}, {}, false},
      {{""}, {}, false},
      {{"-d3", "-eq12"}, {}, true},
      {{"\t-v"}, {}, false},
      {{"-v"}, {kEchoHeader}, false},
      {{"-V"}, {kEchoHeader}, false},
      {{"-verbose"}, {kEchoHeader}, false},
      {{" -v"}, {kEchoHeader}, false},
      {{"-v", "-d3", "-eq12"}, {kEchoHeader, degree_echo("3"), knots_echo("12")}, true},
      {{"-eq12", "-d3", "-v"}, {kEchoHeader, degree_echo("3"), knots_echo("12")}, true},
      {{"-v", "-D3"}, {kEchoHeader, degree_echo("3")}, true},
      {{"-v", "-EQ7"}, {kEchoHeader, knots_echo("7")}, false},
      {{"-v", "-Eq7", "-eQ7", "-e7", "-E7"}, {kEchoHeader}, false},
      {{"-v", "-eq0"}, {kEchoHeader, knots_echo("0")}, false},
      {{"-v", "-eq1"}, {kEchoHeader, knots_echo("1")}, false},
      {{"-v", "-eq-4"}, {kEchoHeader, knots_echo("-4")}, false},
      {{"-v", "-d2", "-d3"}, {kEchoHeader, degree_echo("3")}, true},
      {{"-v", "-eq5", "-eq7"}, {kEchoHeader, knots_echo("7")}, false},
      {{"-v", "-d2", "-d,"}, {kEchoHeader, degree_echo("2")}, true},
      {{"-v", "-d 3"}, {kEchoHeader, degree_echo("3")}, true},
      {{"-v", "-d3,x"}, {kEchoHeader, degree_echo("3")}, true},
      {{"-v", "-d3 x"}, {kEchoHeader, degree_echo("3")}, true},
      // 31 characters: the final 5 is cut off, the value text holds only zeros.
      {{"-v", "-eq0" + zeros26 + "5"}, {kEchoHeader, knots_echo("0")}, false},
      {{"-v", "-eq" + zeros26 + "5"}, {kEchoHeader, knots_echo("5")}, false},
      // The cut comes before the leading blanks go: 29 blanks leave "-" alone.
      {{"-v", blanks(29) + "-d3"}, {kEchoHeader}, false},
      {{"-v", blanks(27) + "-d3"}, {kEchoHeader, degree_echo("3")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.arguments));
    const RunResult result = run(c.arguments, answers_to_range_error(c.degree_given));
    EXPECT_EQ(result.out,
              join(c.echo, line_end(profile())) + tail_to_range_error(profile(), c.degree_given));
    EXPECT_EQ(result.err, veltrano_stop(profile()));
    EXPECT_EQ(result.status, 0);
  }
}

// "-a" and every argument that begins with it: the ages are asked for although "ages.dat"
// exists, and nothing else changes.
TEST_P(CommandLineTest, AgesOptionByPrefix) {
  dir().write("ages.dat", "1 20\n2 30\n");
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"-a"}, {"-A"}, {"-a10"}, {"-all"}}) {
    SCOPED_TRACE(describe(arguments));
    const RunResult result = run(arguments, "1\n20\n20\n");
    EXPECT_EQ(result.out, join({kDegreePrompt, " Minimum age ?", " Maximum age ?",
                                " error : max. age must be greater than min. age"},
                               line_end(profile())));
    EXPECT_EQ(result.err, veltrano_stop(profile()));
    EXPECT_EQ(result.status, 0);
  }
}

TEST_P(CommandLineTest, DegreeOutsideOneToThreeStopsTheScan) {
  struct Case {
    std::vector<std::string> arguments;
    bool option_list_first;
  };
  const std::vector<Case> cases = {
      {{"-d0"}, false},
      {{"-d4"}, false},
      {{"-d-1"}, false},
      {{"-D0"}, false},
      {{"-d2", "-d5"}, false},
      {{"-d5", "-d2"}, false},
      {{"-d5", "-dx"}, false},  // the bad value after it is never read
      {{"-d9", "-u"}, false},
      {{"-d9", "-h"}, false},
      {{"-v", "-d0"}, false},
      {{"-v", "-d3", "-d4"}, false},
      // No earlier "-d": a comma or a slash leaves the degree at 0.
      {{"-d,"}, false},
      {{"-d/"}, false},
      {{"-h", "-d4"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.arguments));
    const RunResult result = run(c.arguments, "2\n");
    EXPECT_EQ(result.out, c.option_list_first ? option_list(profile()) : "");
    EXPECT_EQ(result.err, wrong_degree_stop(profile()));
    EXPECT_EQ(result.status, 0);
  }
}

TEST_P(CommandLineTest, ValueTextThatDoesNotReadIsAFault) {
  struct Case {
    std::vector<std::string> arguments;
    int windows_status;
    int linux_status;
    bool option_list_first;
  };
  const std::vector<Case> cases = {
      {{"-d"}, 2, 8, false},
      {{"-eq"}, 2, 8, false},
      {{"-EQ"}, 2, 8, false},
      {{"-d", "2"}, 2, 8, false},
      {{"-d2", "-d"}, 2, 8, false},
      {{"-dx"}, 2, 4, false},
      {{"-deg2"}, 2, 4, false},
      {{"-deg=2"}, 2, 4, false},
      {{"-d2.5"}, 2, 4, false},
      {{"-d2x"}, 2, 4, false},
      {{"-eqx"}, 2, 4, false},
      {{"-eq1e1"}, 2, 4, false},
      {{"-d2147483648"}, 2, 8, false},
      {{"-eq-2147483649"}, 2, 8, false},
      {{"-d0*3"}, 2, 8, false},
      {{"-v", "-dx"}, 2, 4, false},  // nothing of the scan is echoed
      {{"-h", "-eq"}, 2, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.arguments));
    const RunResult result = run(c.arguments, "2\n");
    expect_fault(result, is_windows(profile()) ? c.windows_status : c.linux_status,
                 c.option_list_first ? option_list(profile()) : "");
  }
}

// A semicolon separates like a comma on Windows, so "-d;" gives no value and the earlier
// degree stands; on Linux it makes the item fail.
TEST_P(CommandLineTest, SemicolonInValueText) {
  const RunResult result = run({"-v", "-d2", "-d;"}, answers_to_range_error(true));
  if (is_windows(profile())) {
    EXPECT_EQ(result.out, join({kEchoHeader, degree_echo("2")}, line_end(profile())) +
                              tail_to_range_error(profile(), true));
    EXPECT_EQ(result.err, veltrano_stop(profile()));
    EXPECT_EQ(result.status, 0);
  } else {
    expect_fault(result, 4, "");
  }
}

// A fault report quotes the answer or option value that did not read in at most 40 bytes,
// marked by "..." when cut, with every byte outside printable ASCII, the backslash and the
// double quote as an escape: an answer of megabytes gives a short report, and terminal escape
// sequences reach the error stream as harmless text.
TEST_P(CommandLineTest, ReportsQuoteAnswersAndValuesShortAndEscaped) {
  const std::string degree = R"q(the answer to "degree ? (1=linear, 2=quad., 3=cubic)")q";
  const std::string answer = degree + " (line 1 of standard input) ";
  const std::string forty_x(40, 'x');
  const std::string forty_nines(40, '9');
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int windows_status;
    int linux_status;
    std::string report;            // after "veltrano: "
    std::string windows_report{};  // when it differs: a semicolon separates items there
  };
  const Case cases[] = {
      {"an answer of 4 MB",
       {},
       std::string(4u << 20, 'x') + "\n",
       2,
       4,
       answer + "is not an integer: \"" + forty_x + "\"..."},
      {"a number of 3 MB",
       {},
       std::string(3u << 20, '9') + "\n",
       2,
       8,
       answer + "lies outside the 32-bit integer range: \"" + forty_nines + "\"..."},
      {"an answer of 41 bytes",
       {},
       "1" + forty_x + "\n",
       2,
       4,
       answer + "is not an integer: \"1" + forty_x.substr(1) + "\"..."},
      {"an answer of 40 bytes",
       {},
       forty_x + "\n",
       2,
       4,
       answer + "is not an integer: \"" + forty_x + "\""},
      {"an answer that sets the title and clears the screen",
       {},
       "\x1b]0;title\x07\x1b[2J2\r\n",
       2,
       4,
       answer + R"(is not an integer: "\x1b]0;title\x07\x1b[2J2")",
       answer + R"(is not an integer: "\x1b]0")"},
      {"a repetition with escapes",
       {},
       "0*\x1b[2J\x7f\xff\n",
       2,
       8,
       answer + R"(has a repeat count of 0: "0*\x1b[2J\x7f\xff")"},
      {"an option value with escapes",
       {"-d\x1b[2Jx"},
       "",
       2,
       4,
       R"(the number of the option "-d\x1b[2Jx" is not an integer: "\x1b[2Jx")"},
      {"an option value with quote and backslash",
       {"-eq3\"\\"},
       "",
       2,
       4,
       R"(the number of the option "-eq3\"\\" is not an integer: "3\"\\")"},
      {"an option with a tab and no number",
       {"-d\t"},
       "",
       2,
       8,
       R"(the option "-d\t" has no number after it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run(c.arguments, c.input);
    EXPECT_EQ(result.status, windows() ? c.windows_status : c.linux_status);
    EXPECT_EQ(result.out, c.arguments.empty() ? kDegreePrompt + eol() : "");
    const std::string& report =
        windows() && !c.windows_report.empty() ? c.windows_report : c.report;
    EXPECT_EQ(result.err, "veltrano: " + report + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, CommandLineTest, ::testing::ValuesIn(kProfiles), profile_name);

}  // namespace
}  // namespace veltrano::testing
