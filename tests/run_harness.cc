/*
 * Runs the program in-process against a throwaway directory and builds the texts that tests
 * compare with its results. A test fills a TempDir, passes it to run_in, then examines the
 * returned streams and status or reads files back from the directory. The TempDir must outlive
 * those reads, since its destructor deletes the tree. Expected texts differ by profile, and
 * is_windows decides which variant applies.
 */
#include "run_harness.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "run.h"

namespace veltrano::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrano-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so `pattern` holds the real directory name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // Owner rights come back first, because entries of a directory that a test made read-only could
  // not be removed. The error_code overloads keep file system failures from throwing out of the
  // destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

void TempDir::write(const std::string& name, std::string_view bytes) const {
  std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + name);
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream file(path_ / name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + name);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool TempDir::exists(const std::string& name) const {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link still counts as present; a failed
  // query counts as absent.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, error));
}

RunResult run_in(const TempDir& dir, const Profile& profile,
                 const std::vector<std::string>& arguments, std::string_view input) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  result.status = run(arguments, in, out, err, dir.path(), profile);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::string lines(std::initializer_list<std::string_view> lines, std::string_view line_end) {
  std::string joined;
  for (std::string_view line : lines) {
    joined += line;
    joined += line_end;
  }
  return joined;
}

bool is_windows(const Profile& profile) {
  // Compares addresses, not contents: a copy of the Windows profile would count as Linux.
  return &profile == &windows_profile();
}

std::string profile_name(const ::testing::TestParamInfo<const Profile*>& info) {
  return is_windows(*info.param) ? "Windows" : "Linux";
}

std::string_view line_end(const Profile& profile) {
  return is_windows(profile) ? "\r\n" : "\n";
}

std::string wrong_degree_stop(const Profile& profile) {
  return is_windows(profile) ? "STOP wrong degree\n" : "wrong degree\n";
}

std::string veltrano_stop(const Profile& profile) {
  return is_windows(profile) ? "STOP Veltrano\n" : "Veltrano\n";
}

std::string blanks(std::size_t count) {
  return std::string(count, ' ');
}

std::string right(std::string_view text, std::size_t width) {
  // Comparing first keeps the unsigned subtraction from wrapping. "42" in width 11 gets nine
  // blanks.
  return blanks(width > text.size() ? width - text.size() : 0) + std::string(text);
}

std::string join(const std::vector<std::string>& parts, std::string_view end) {
  std::string joined;
  for (const std::string& part : parts)
    joined += part + std::string(end);
  return joined;
}

std::vector<std::string> output_files(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("veltran_")) names.push_back(name);
  }
  // Directory iteration order is unspecified, so sorting gives tests a stable list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ages_dat(std::initializer_list<int> ages) {
  std::string text;
  int position = 0;
  // Ages 30 and 41 give "1 30" and "2 41", one per line.
  for (int age : ages)
    text += std::to_string(++position) + " " + std::to_string(age) + "\n";
  return text;
}

}  // namespace veltrano::testing
