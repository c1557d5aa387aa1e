// The exit status of every kind of fault in each deliverable.
#include "profile.h"

#include <gtest/gtest.h>

namespace veltrano {
namespace {

TEST(FaultStatuses, EveryKindInBothDeliverables) {
  const struct {
    FaultKind kind;
    // Only the input and output file kinds appear with both values: a directory in the file's
    // place turns the Linux status from 12 into 8, while Windows stays at 2.
    bool directory;
    int linux_status;
    // Nearly every kind shares status 2 here, so a mix-up between kinds shows mainly in the Linux
    // column.
    int windows_status;
  } cases[] = {
      {FaultKind::kNotAnInteger, false, 4, 2},    {FaultKind::kIntegerOutOfRange, false, 8, 2},
      {FaultKind::kZeroRepeatCount, false, 8, 2}, {FaultKind::kEndOfInput, false, 12, 2},
      {FaultKind::kBlankValueText, false, 8, 2},  {FaultKind::kInputFile, false, 12, 2},
      {FaultKind::kInputFile, true, 8, 2},        {FaultKind::kOutputFile, false, 12, 2},
      {FaultKind::kOutputFile, true, 8, 2},       {FaultKind::kStandardOutput, false, 12, 2},
      {FaultKind::kTableTooLarge, false, 16, 2},  {FaultKind::kOutOfMemory, false, 16, 1},
      {FaultKind::kUnusableInput, false, 8, 2},   {FaultKind::kInternalError, false, 70, 70},
  };
  for (const auto& c : cases) {
    // A failed check prints only the statuses, so the trace adds the kind's number to identify the
    // row.
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(linux_profile().exit_status(c.kind, c.directory), c.linux_status);
    EXPECT_EQ(windows_profile().exit_status(c.kind, c.directory), c.windows_status);
  }
}

}  // namespace
}  // namespace veltrano
