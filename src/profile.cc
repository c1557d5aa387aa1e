/*
 * Turns a kind of fault into an exit status and holds the two constant profiles, Linux and
 * Windows. Each profile carries its own copy of a status table whose order is checked at compile
 * time, so the lookup can index by the kind's numeric value without a search. A profile is built
 * on the first call for it, and later calls return the same object.
 */
#include "profile.h"

namespace veltrano {

int Profile::exit_status(FaultKind kind, bool is_directory) const {
  const bool file_fault = kind == FaultKind::kInputFile || kind == FaultKind::kOutputFile;
  // Overrides the table for the two file kinds only: on Linux a directory gives 8 where other file
  // faults give 12.
  if (file_fault && is_directory) return directory_fault_status;
  return fault_statuses[static_cast<std::size_t>(kind)].status;
}

namespace {

// Every kind has its status, in the order of FaultKind, so that a kind indexes its own entry.
constexpr bool one_status_per_kind(const FaultStatuses& statuses) {
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    // Two swapped entries stop the build here instead of silently exchanging their statuses.
    if (static_cast<std::size_t>(statuses[i].kind) != i) return false;
  }
  return true;
}

constexpr FaultStatuses kLinuxStatuses{{
    {FaultKind::kNotAnInteger, 4},
    {FaultKind::kIntegerOutOfRange, 8},
    {FaultKind::kZeroRepeatCount, 8},
    {FaultKind::kEndOfInput, 12},
    {FaultKind::kBlankValueText, 8},
    {FaultKind::kInputFile, 12},
    {FaultKind::kOutputFile, 12},
    {FaultKind::kStandardOutput, 12},
    {FaultKind::kTableTooLarge, 16},
    {FaultKind::kOutOfMemory, 16},
    {FaultKind::kUnusableInput, 8},
    {FaultKind::kInternalError, 70},
}};
// Catches a short table too: std::array zero-fills the rest, so a missing last entry reads as kind
// 0 at a higher index.
static_assert(one_status_per_kind(kLinuxStatuses));

// Only exhausted memory (1) and an internal error (70) can be told apart from the other faults,
// which share 2.
constexpr FaultStatuses kWindowsStatuses{{
    {FaultKind::kNotAnInteger, 2},
    {FaultKind::kIntegerOutOfRange, 2},
    {FaultKind::kZeroRepeatCount, 2},
    {FaultKind::kEndOfInput, 2},
    {FaultKind::kBlankValueText, 2},
    {FaultKind::kInputFile, 2},
    {FaultKind::kOutputFile, 2},
    {FaultKind::kStandardOutput, 2},
    {FaultKind::kTableTooLarge, 2},
    {FaultKind::kOutOfMemory, 1},
    {FaultKind::kUnusableInput, 2},
    {FaultKind::kInternalError, 70},
}};
static_assert(one_status_per_kind(kWindowsStatuses));

}  // namespace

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
      .fault_statuses = kLinuxStatuses,
      .directory_fault_status = 8,
  };
  return profile;
}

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
      .fault_statuses = kWindowsStatuses,
      .directory_fault_status = 2,
  };
  return profile;
}

}  // namespace veltrano
