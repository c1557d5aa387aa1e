// A check for the fuzz targets: on failure it says what differed and aborts, so that the
// fuzzer keeps the input as a crash.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace veltrano::fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* condition,
                              const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, detail.c_str());
  std::abort();
}

// The first `limit` bytes of `data`, printable, the others as \xNN.
inline std::string show(std::string_view data, std::size_t limit = 400) {
  std::string out;
  for (const char ch : data.substr(0, limit)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '\\') {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (data.size() > limit) out += "...";
  return out;
}

}  // namespace veltrano::fuzz

#define FUZZ_CHECK(condition, detail)                                                   \
  do {                                                                                  \
    if (!(condition)) ::veltrano::fuzz::fail(__FILE__, __LINE__, #condition, (detail)); \
  } while (false)
