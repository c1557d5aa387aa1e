// Binds a run to the real process: its arguments, its three streams, the current directory
// and the exit status.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "profile.h"
#include "run.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
// The arguments reach the scan as the command line gives them, wildcards unexpanded.
extern "C" {
int _dowildcard = 0;
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The program writes its own line ends, and a Ctrl-Z on standard input is a character.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
#ifdef VELTRANO_WINDOWS_PROFILE
  const veltrano::Profile& profile = veltrano::windows_profile();
#else
  const veltrano::Profile& profile = veltrano::linux_profile();
#endif
#ifdef SIGPIPE
  // A reader that goes away makes the next line of standard output fail like any other write,
  // rather than end the process.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return veltrano::run(arguments, std::cin, std::cout, std::cerr, ".", profile);
}
