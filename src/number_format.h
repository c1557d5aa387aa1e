// Exact decimal forms of the numbers that veltrano writes: the fixed-width fields of record
// layouts and the number forms of list records. Every digit is correctly rounded from the
// binary value (an exact tie goes to the even digit); nothing here depends on the locale.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile.h"

namespace veltrano {

// Room for the longest list-record number of either style.
inline constexpr std::size_t kListNumberCapacity = 32;

// Writes `value` right-justified in `width` columns with `decimals` decimals, or `width`
// asterisks when it does not fit. A negative value that shows only zeros keeps its minus sign
// only when `signed_zero` is set. Writes exactly `width` characters and returns the end.
char* write_decimal_field(char* out, double value, int width, int decimals, bool signed_zero);

// Writes `value` right-justified in `width` columns, or `width` asterisks when it does not fit.
char* write_integer_field(char* out, std::int32_t value, int width);

// The characters of a number in a list record: for kPaddedFields its whole field (11 columns
// for an integer, 25 for a double), for kCompact the number alone. At most
// kListNumberCapacity characters; returns the end.
char* write_list_integer(char* out, std::int32_t value, ListStyle style);
char* write_list_double(char* out, double value, ListStyle style);

}  // namespace veltrano
