// The two ways in which a run ends before its closing report. Both travel up to the run's
// driver, which writes what they carry and picks the exit status.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace veltrano {

// A stop: exit status 0, and its text (if any) on the error stream.
struct Stop {
  std::string text;  // empty: the stop writes nothing
};

// Every way in which a run can end through a fault: what failed, not where.
enum class FaultKind {
  kNotAnInteger,       // an answer or option value with a character no integer may hold
  kIntegerOutOfRange,  // an answer or option value beyond the 32-bit range
  kZeroRepeatCount,    // an answer or option value of the form 0*...
  kEndOfInput,         // standard input ended while an answer was sought
  kBlankValueText,     // "-d" or "-eq" written without its number
  kInputFile,          // an input file that exists but cannot be opened or rewound
  kOutputFile,         // the output file cannot be created, written or closed
  kStandardOutput,     // a line of standard output cannot be written
  kTableTooLarge,      // the basis table cannot even be sized
  kOutOfMemory,        // a table cannot be allocated
  kUnusableInput,      // input that would make the run crash or write garbage
  kInternalError,      // a fault of the program itself; keep this kind the last
};
inline constexpr std::size_t kFaultKindCount =
    static_cast<std::size_t>(FaultKind::kInternalError) + 1;

// A run-time fault: a report on the error stream and a non-zero exit status.
struct Fault {
  FaultKind kind;
  std::string what;  // what failed and where, without the program name
  bool is_directory = false;

  Fault(FaultKind k, std::string w, bool dir = false)
      : kind(k), what(std::move(w)), is_directory(dir) {}
};

// Input that would give no sound run: what is wrong and what is allowed.
[[noreturn]] inline void unusable(std::string what) {
  throw Fault(FaultKind::kUnusableInput, std::move(what));
}

}  // namespace veltrano
