/*
 * Quotes an input in one pass over at most kMostQuotedBytes of its bytes, so the limit counts
 * input bytes and the escaped text may be longer.
 */
#include "report_quote.h"

namespace veltrano {
namespace {

void append_escaped(std::string& out, char c) {
  switch (c) {
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '"':
      out += "\\\"";
      return;
    default:
      break;
  }
  // A plain char may be negative from 0x80 up and would index kHex out of range; as unsigned, 0xe9
  // gives \xe9.
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) {
    out += c;
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xf];
}

}  // namespace

std::string quote_input(std::string_view text) {
  const bool cut = text.size() > kMostQuotedBytes;
  const std::string_view shown = cut ? text.substr(0, kMostQuotedBytes) : text;
  std::string quoted = "\"";
  for (char c : shown)
    append_escaped(quoted, c);
  quoted += '"';
  if (cut) quoted += "...";
  return quoted;
}

}  // namespace veltrano
