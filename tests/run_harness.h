// Whole runs, in-process (`run_in`) or as a process of a built program (`run_program`): a
// fresh temporary working directory, given arguments and standard input, captured standard
// output, error stream and exit status.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "profile.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELTRANO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define VELTRANO_TEST_SANITIZED 1
#endif
#endif

namespace veltrano::testing {

// How much slower the programs run in this build: many times under the sanitizers.
#ifdef VELTRANO_TEST_SANITIZED
inline constexpr double kSlowdown = 20;
#else
inline constexpr double kSlowdown = 1;
#endif

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
};

// A temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

RunResult run_in(const TempDir& dir, const Profile& profile,
                 const std::vector<std::string>& arguments, std::string_view input = "");

// Joins lines, each followed by `line_end`.
std::string lines(std::initializer_list<std::string_view> lines, std::string_view line_end);

// The two profiles, for parameterised tests, and their names in test names.
inline const Profile* const kProfiles[] = {&linux_profile(), &windows_profile()};
bool is_windows(const Profile& profile);
std::string profile_name(const ::testing::TestParamInfo<const Profile*>& info);

// What each profile writes: its line end and its stop lines.
std::string_view line_end(const Profile& profile);
std::string wrong_degree_stop(const Profile& profile);
std::string veltrano_stop(const Profile& profile);

std::string blanks(std::size_t count);
// `text` right-justified in `width` columns (unchanged when it is wider).
std::string right(std::string_view text, std::size_t width);
// Each part followed by `end`.
std::string join(const std::vector<std::string>& parts, std::string_view end);
// A test that runs for each profile, with what the two write differently.
class ProfileTest : public ::testing::TestWithParam<const Profile*> {
 protected:
  const Profile& profile() const { return *GetParam(); }
  bool windows() const { return is_windows(profile()); }
  std::string eol() const { return std::string(profile().line_end); }
  std::string pick(std::string_view linux_text, std::string_view windows_text) const {
    return std::string(windows() ? windows_text : linux_text);
  }
  // The exit status of the faults for unusable input.
  int fault_status() const { return windows() ? 2 : 8; }
  // An integer after a text in a list record, its separator blank included.
  std::string list_int(int value) const {
    return windows() ? " " + right(std::to_string(value), 11) : " " + std::to_string(value);
  }
};

// The names of the output files ("veltran_...") in `dir`, sorted.
std::vector<std::string> output_files(const TempDir& dir);
// An "ages.dat" with the positions 1, 2, ... for the ages in order.
std::string ages_dat(std::initializer_list<int> ages);
// An "ages.dat" of `count` records: the positions 1 to `count` with the ages 20, 30, 40, ...
std::string ages_dat_by_tens(int count);

// Runs of the built programs, found in ../src next to the directory of the test program, or in
// $VELTRANO_PROGRAM_DIR: "veltrano" for the Linux profile, "veltrano-winprofile" for the
// Windows one.

// What stands for a standard stream of the process: a file of the harness (standard input
// holds `ProcessSetup::input`, standard output is captured), a device, no descriptor at all,
// or (for standard output) a pipe whose reading end is closed before the run starts.
enum class Stream { kFile, kDevNull, kDevZero, kDevFull, kClosed, kBrokenPipe };

struct ProcessSetup {
  std::vector<std::string> arguments;
  Stream in = Stream::kFile;  // kFile, kDevNull or kDevZero, or kClosed
  std::string input;
  Stream out = Stream::kFile;   // kFile or kDevFull, kClosed or kBrokenPipe
  double timeout_seconds = 60;  // times kSlowdown; then the process is killed
  long address_space_kib = 0;   // a limit on the address space of the run, 0 for none
};

struct ProcessResult {
  int status = -1;  // the exit status, or 128 + the signal
  bool timed_out = false;
  std::string out;
  std::string err;
  double seconds = 0;
  long max_rss_kib = 0;
};

// Runs the program of `profile` in `dir`.
ProcessResult run_program(const Profile& profile, const TempDir& dir, const ProcessSetup& setup);

}  // namespace veltrano::testing
