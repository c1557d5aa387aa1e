// One item of a record write: a text, a 32-bit integer, a double or an array of doubles.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veltrano {

struct Item {
  enum class Kind { kText, kInteger, kDouble, kDoubles };

  Kind kind;
  std::string_view text;
  std::int32_t integer = 0;
  double real = 0;
  std::span<const double> reals;

  Item(std::string_view t) : kind(Kind::kText), text(t) {}
  Item(const char* t) : kind(Kind::kText), text(t) {}
  Item(const std::string& t) : kind(Kind::kText), text(t) {}
  Item(std::int32_t i) : kind(Kind::kInteger), integer(i) {}
  Item(double d) : kind(Kind::kDouble), real(d) {}
  Item(std::span<const double> ds) : kind(Kind::kDoubles), reals(ds) {}
  Item(std::span<double> ds) : kind(Kind::kDoubles), reals(ds) {}
};

}  // namespace veltrano
