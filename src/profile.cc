/*
 * Holds the two fixed sets of platform details and turns a fault into an exit status. Each profile
 * is built on first use and shared by reference from then on.
 */
#include "profile.h"

namespace veltrano {

// The directory flag counts for the two file kinds alone. On Linux an input file that cannot be
// opened ends with 12, but a directory in its place with 8.
int Profile::exit_status(FaultKind kind, bool is_directory) const {
  const bool file_fault = kind == FaultKind::kInputFile || kind == FaultKind::kOutputFile;
  if (file_fault && is_directory) return directory_fault_status;
  return fault_status[static_cast<std::size_t>(kind)];
}

// The statuses follow the order of FaultKind.
const Profile& linux_profile() {
  static const Profile profile{
      .name = "veltrano",
      .list_style = ListStyle::kCompact,
      .signed_negative_zero = false,
      .line_end = "\n",
      .semicolon_separates = false,
      .extended_special_words = false,
      .stop_prefix = "",
      .lists_usage_option = false,
      .input_tag = "Input : ",
      .tests_table_size = false,
      .tiny_operands_as_zero = false,
      .fault_status = {4, 8, 8, 12, 8, 12, 12, 12, 16, 16, 8},
      .directory_fault_status = 8,
  };
  return profile;
}

// Out of memory, at index 9, is the one fault here that ends with 1 instead of 2.
const Profile& windows_profile() {
  static const Profile profile{
      .name = "veltrano",
      .list_style = ListStyle::kPaddedFields,
      .signed_negative_zero = true,
      .line_end = "\r\n",
      .semicolon_separates = true,
      .extended_special_words = true,
      .stop_prefix = "STOP ",
      .lists_usage_option = true,
      .input_tag = "Input: ",
      .tests_table_size = true,
      .tiny_operands_as_zero = true,
      .fault_status = {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2},
      .directory_fault_status = 2,
  };
  return profile;
}

}  // namespace veltrano
