// The bytes of a run do not depend on the locale: a global locale with a decimal comma and
// digit grouping changes nothing on the console or in the output file.
#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "run_harness.h"

namespace veltrano::testing {
namespace {

struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale {
 public:
  explicit GlobalLocale(const std::locale& locale) : saved_(std::locale::global(locale)) {}
  ~GlobalLocale() { std::locale::global(saved_); }

 private:
  std::locale saved_;
};

RunResult verbose_run(const TempDir& dir, const Profile& profile) {
  dir.write("knots", "0\n10.5\n20\n1e4\n");
  dir.write("ages.dat", "1 0\n2 5\n3 1234\n4 9999\n");
  return run_in(dir, profile, {"-v", "-d3"});
}

TEST(Locale, ChangesNoByteOfARun) {
  for (const Profile* profile : kProfiles) {
    const TempDir plain_dir;
    const RunResult plain = verbose_run(plain_dir, *profile);
    const TempDir comma_dir;
    RunResult comma;
    {
      const GlobalLocale locale(std::locale(std::locale::classic(), new CommaDecimals));
      comma = verbose_run(comma_dir, *profile);
    }
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(comma.status, plain.status);
    EXPECT_EQ(comma.out, plain.out);
    EXPECT_EQ(comma.err, plain.err);
    EXPECT_EQ(comma_dir.read("veltran_C06.dat"), plain_dir.read("veltran_C06.dat"));
  }
}

}  // namespace
}  // namespace veltrano::testing
