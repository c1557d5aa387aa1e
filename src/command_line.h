// The scan of the command line: the options fill the run settings, "-h" writes the option
// list, "-u" the usage text, and with "-v" the settings are echoed after the scan.
#pragma once

#include <span>
#include <string>

#include "profile.h"
#include "records.h"
#include "run_context.h"

namespace veltrano {

// `arguments` holds the arguments after the program name, as bytes.
RunSettings scan_command_line(std::span<const std::string> arguments, Console& console,
                              const Profile& profile);

}  // namespace veltrano
