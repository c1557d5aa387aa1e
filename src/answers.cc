/*
 * Reads single integers, either typed in answer to a prompt or attached to a command-line option,
 * and turns each failed read into a Fault. Both readers share fault_of for the kind and trouble
 * for the wording, and handle success and end of input themselves before calling them.
 */
#include "answers.h"

#include <string>

#include "free_form.h"
#include "report_quote.h"
#include "run_end.h"

namespace veltrano {
namespace {

FaultKind fault_of(ReadStatus status) {
  switch (status) {
    case ReadStatus::kNotANumber:
      return FaultKind::kNotAnInteger;
    case ReadStatus::kOutOfRange:
      return FaultKind::kIntegerOutOfRange;
    case ReadStatus::kZeroRepeatCount:
      return FaultKind::kZeroRepeatCount;
    default:
      return FaultKind::kEndOfInput;
  }
}

std::string trouble(ReadStatus status, std::string_view item) {
  const std::string quoted = quote_input(item);
  switch (status) {
    case ReadStatus::kNotANumber:
      return "is not an integer: " + quoted;
    case ReadStatus::kOutOfRange:
      return "lies outside the 32-bit integer range: " + quoted;
    // Callers have already dealt with success and end of input, so this branch words the zero
    // repeat count.
    default:
      return "has a repeat count of 0: " + quoted;
  }
}

}  // namespace

void Answers::read(std::int32_t& variable, std::string_view prompt) {
  // Sends the prompt out before the read can block waiting for its answer.
  console_.flush();
  FreeFormRead read(lines_, profile_);
  const ReadStatus status = read.integer(variable);
  if (status == ReadStatus::kOk) return;
  const std::string question = "the answer to \"" + std::string(prompt) + "\"";
  if (status == ReadStatus::kEndOfInput) {
    throw Fault(FaultKind::kEndOfInput, "standard input ended before " + question);
  }
  throw Fault(fault_of(status), question + " (line " + std::to_string(read.line_number()) +
                                    " of standard input) " + trouble(status, read.failed_item()));
}

void read_value_text(std::string_view value_text, std::string_view argument, const Profile& profile,
                     std::int32_t& variable) {
  TextLines text(value_text);
  FreeFormRead read(text, profile);
  const ReadStatus status = read.integer(variable);
  if (status == ReadStatus::kOk) return;
  const std::string option = "the option " + quote_input(argument);
  // Running out of text here means the option's value was blank, so it gets its own kind, unlike
  // the end of standard input.
  if (status == ReadStatus::kEndOfInput) {
    throw Fault(FaultKind::kBlankValueText, option + " has no number after it");
  }
  throw Fault(fault_of(status),
              "the number of " + option + " " + trouble(status, read.failed_item()));
}

}  // namespace veltrano
