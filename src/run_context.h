// What the stages of a run share: the run settings, standard input and output, the profile of
// the deliverable and the working directory.
#pragma once

#include <cstdint>
#include <filesystem>

#include "answers.h"
#include "profile.h"
#include "records.h"

namespace veltrano {

// What the command line asks of a run. The scan fills it; the stages only read it, and what
// they decide (the degree, the ages, the knots) they return.
struct RunSettings {
  std::int32_t ideg = 0;    // the spline degree of "-d"
  std::int32_t nknots = 0;  // the number of knots of "-eq"
  bool verbose = false;     // "-v"
  bool deggiven = false;    // a valid "-d"
  bool nkgiven = false;     // "-eq" gave the number of knots
  bool uniform = false;     // "-eq": equidistant knots
  bool opta = false;        // "-a": typed-in ages
};

struct RunContext {
  const Profile& profile;
  Console& console;
  Answers& answers;
  std::filesystem::path directory;
};

}  // namespace veltrano
