// What the stages of a run share: the run settings, standard input and output, the profile of
// the deliverable and the working directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string_view>

#include "free_form.h"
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

// Answers typed on standard input. A read that fails ends the run with its fault.
class Answers {
 public:
  Answers(std::istream& in, Console& console, const Profile& profile)
      : lines_(in), console_(console), profile_(profile) {}

  // Reads one integer into `variable`, which a null answer leaves as it was. `prompt` names
  // the question in a fault report.
  void read(std::int32_t& variable, std::string_view prompt);

 private:
  StreamLines lines_;
  Console& console_;
  const Profile& profile_;
};

// Reads the number of an option ("-d", "-eq") from its value text into `variable`.
void read_value_text(std::string_view value_text, std::string_view argument, const Profile& profile,
                     std::int32_t& variable);

struct RunContext {
  const Profile& profile;
  Console& console;
  Answers& answers;
  std::filesystem::path directory;
};

}  // namespace veltrano
