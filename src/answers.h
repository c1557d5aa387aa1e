// The reads that end the run when they fail: answers typed on standard input and the numbers
// of the options "-d" and "-eq".
#pragma once

#include <cstdint>
#include <istream>
#include <string_view>

#include "line_sources.h"
#include "profile.h"
#include "records.h"

namespace veltrano {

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

}  // namespace veltrano
