// What the stages of a run share: the run settings, standard input and output, the profile of
// the deliverable and the working directory.
#pragma once

#include <cstdint>
#include <filesystem>

#include "answers.h"
#include "profile.h"
#include "records.h"

namespace veltrano {

// The one record through which the stages steer one another. Flags only ever become true.
struct RunSettings {
  std::int32_t ideg = 0;    // the spline degree
  std::int32_t nknots = 0;  // the number of knots
  bool verbose = false;     // "-v"
  bool deggiven = false;    // a valid "-d"
  bool nkgiven = false;     // the number of knots came from "-eq" or the prompt
  bool uniform = false;     // equidistant knots: "-eq", or no "knots" file
  bool opta = false;        // typed-in ages: "-a", or no "ages.dat"
};

struct RunContext {
  const Profile& profile;
  Console& console;
  Answers& answers;
  std::filesystem::path directory;
};

}  // namespace veltrano
