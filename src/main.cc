// Binds a run to the real process: its arguments, its three streams, the current directory
// and the exit status.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "profile.h"
#include "run.h"
#include "run_end.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
// The arguments reach the scan as the command line gives them, wildcards unexpanded.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

const veltrano::Profile& program_profile() {
#ifdef VELTRANO_WINDOWS_PROFILE
  return veltrano::windows_profile();
#else
  return veltrano::linux_profile();
#endif
}

// The report of exhausted memory outside the run's own handler, written without asking for
// memory (the error stream is unbuffered). Returns the exit status.
int exhausted_memory() {
  const veltrano::Profile& profile = program_profile();
  std::fwrite(profile.name.data(), 1, profile.name.size(), stderr);
  std::fputs(": out of memory\n", stderr);
  std::fflush(stderr);
  return profile.exit_status(veltrano::FaultKind::kOutOfMemory, false);
}

// While the process starts, memory that runs out ends it at once: there may not even be
// memory enough for the exception that would report it.
void end_at_start_for_want_of_memory() {
  std::_Exit(exhausted_memory());
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(end_at_start_for_want_of_memory);
#ifdef _WIN32
  // The program writes its own line ends, and a Ctrl-Z on standard input is a character.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
#ifdef SIGPIPE
  // A reader that goes away makes the next line of standard output fail like any other write,
  // rather than end the process.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::set_new_handler(nullptr);
  try {
    return veltrano::run(arguments, std::cin, std::cout, std::cerr, ".", program_profile());
  } catch (const std::bad_alloc&) {
    // Memory that ran out before or after the run's own handler.
    return exhausted_memory();
  }
}
