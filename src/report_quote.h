// How a fault report quotes the input that did not read: short, and harmless to a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrano {

// The most bytes of an input that a report quotes.
inline constexpr std::size_t kMostQuotedBytes = 40;

// `text` in double quotes, cut after kMostQuotedBytes bytes (marked by "..." after the closing
// quote), with every byte outside printable ASCII, the backslash and the double quote written
// as an escape: \t, \r, \n, \\, \", \x1b.
std::string quote_input(std::string_view text);

}  // namespace veltrano
