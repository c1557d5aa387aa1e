// Whole runs in-process: a fresh temporary working directory, given arguments and standard
// input, captured standard output, error stream and exit status.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "profile.h"

namespace veltrano::testing {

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

// The two profiles, for parameterised tests.
inline const Profile* const kProfiles[] = {&linux_profile(), &windows_profile()};

}  // namespace veltrano::testing
