// One whole run of veltrano against given arguments, streams and working directory.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "profile.h"

namespace veltrano {

// `arguments` are those after the program name. Returns the exit status.
int run(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
        std::ostream& err, const std::filesystem::path& directory, const Profile& profile);

}  // namespace veltrano
