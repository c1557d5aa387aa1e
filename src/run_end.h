// The two ways in which a run ends before its closing report. Both travel up to the run's
// driver, which writes what they carry and picks the exit status.
#pragma once

#include <string>
#include <utility>

#include "profile.h"

namespace veltrano {

// A stop: exit status 0, and its text (if any) on the error stream.
struct Stop {
  std::string text;  // empty: the stop writes nothing
};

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
