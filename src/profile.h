// The two deliverables of veltrano, the Linux and the Windows console program, differ in a
// handful of visible details. Each of those details is one field of a Profile; the stages read
// the profile they are handed and never ask which platform they run on.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "run_end.h"

namespace veltrano {

// The exit status of one kind of fault.
struct FaultStatus {
  FaultKind kind;
  int status;
};
using FaultStatuses = std::array<FaultStatus, kFaultKindCount>;

enum class ListStyle {
  kPaddedFields,  // integers in 11 columns, doubles in 25, 17 significant digits
  kCompact,       // numbers without padding, 16 significant digits
};

struct Profile {
  std::string_view name;  // the program name used in fault reports
  ListStyle list_style;
  bool signed_negative_zero;  // "-0.00000000" rather than "0.00000000"
  std::string_view line_end;
  bool semicolon_separates;     // in free-form input
  bool extended_special_words;  // "infinity" and "nan(...)" besides "inf" and "nan"
  std::string_view stop_prefix;
  bool lists_usage_option;       // the option list has a line for "-u"
  std::string_view input_tag;    // how three lines of the usage text begin
  bool tests_table_size;         // refuses a basis table above 2^61 - 1 elements
  bool tiny_operands_as_zero;    // operands below the smallest normal double read as zero
  FaultStatuses fault_statuses;  // one for each kind, in the order of FaultKind
  int directory_fault_status;    // an input or output file that turns out to be a directory

  int exit_status(FaultKind kind, bool is_directory) const;
};

const Profile& linux_profile();
const Profile& windows_profile();

}  // namespace veltrano
