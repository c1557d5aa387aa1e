// How fault reports quote input: cut short, and with nothing that a terminal would act on.
#include "report_quote.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrano {
namespace {

TEST(QuoteInput, PrintableTextStandsAsItIs) {
  EXPECT_EQ(quote_input("2x"), "\"2x\"");
  EXPECT_EQ(quote_input(""), "\"\"");
  EXPECT_EQ(quote_input("~!@#$%^&*()_+{}|:<>?"), "\"~!@#$%^&*()_+{}|:<>?\"");
}

TEST(QuoteInput, BytesOutsidePrintableAsciiAreEscaped) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"\x1b]0;title\x07", "\"\\x1b]0;title\\x07\""},
      {"\x1b[2J", "\"\\x1b[2J\""},
      {"a\tb\rc\nd", "\"a\\tb\\rc\\nd\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"say \"x\"", "\"say \\\"x\\\"\""},
      {std::string("nul\0", 4), "\"nul\\x00\""},
      {"\x7f\x80\xff", "\"\\x7f\\x80\\xff\""},
      {"\xc3\xa9t\xc3\xa9", "\"\\xc3\\xa9t\\xc3\\xa9\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_input(c.text), c.quoted) << c.quoted;
  }
}

TEST(QuoteInput, LongTextIsCutAfterFortyBytes) {
  const std::string forty(kMostQuotedBytes, 'a');
  EXPECT_EQ(quote_input(forty), "\"" + forty + "\"");
  EXPECT_EQ(quote_input(forty + "b"), "\"" + forty + "\"...");
  const std::string long_answer(200'000, 'z');
  EXPECT_EQ(quote_input(long_answer), "\"" + std::string(kMostQuotedBytes, 'z') + "\"...");
  // The cut counts input bytes: escapes do not shorten what is shown.
  std::string escapes;
  for (std::size_t i = 0; i < kMostQuotedBytes; ++i)
    escapes += "\\x1b";
  EXPECT_EQ(quote_input(std::string(50, '\x1b')), "\"" + escapes + "\"...");
}

}  // namespace
}  // namespace veltrano
