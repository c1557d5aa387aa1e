// Fuzzes whole runs in-process: the input becomes the arguments, standard input, "ages.dat"
// and "knots", and the run goes in a fresh temporary directory, in the profile the input
// chooses. Besides running without undefined behaviour, each run must end in one of the
// documented ways, with an error stream and an output file that fit that ending.
//
// Input: byte 0 holds flags (bit 0: Windows profile; bit 1: create "ages.dat"; bit 2: create
// "knots"; bit 3: "ages.dat" is a directory; bit 4: "knots" is a directory); the rest is split
// at the byte 0x1f into the arguments (one per line), standard input, "ages.dat" and "knots".
//
// A typed-in range of ages legitimately asks for as many slots as it spans, so that the runs
// stay small, inputs whose arguments or standard input hold a number above 2000 (and within
// the 32-bit range) are passed over.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "profile.h"
#include "run.h"

namespace {

using veltrano::fuzz::show;

namespace fs = std::filesystem;

constexpr long long kLargestNumber = 2000;

std::vector<std::string_view> split(std::string_view text, char separator, std::size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  out.push_back(text);
  while (out.size() < parts)
    out.emplace_back();
  return out;
}

// True when a run of digits stands for a number that could size a table too large to be
// quick: above the bound but within 32 bits (beyond them it does not read as an integer).
bool asks_for_much(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] == '0')
      ++j;
    const std::size_t first = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9')
      ++j;
    const std::string_view digits = text.substr(first, j - first);
    if (digits.size() > 0 && digits.size() <= 10) {
      const long long value = std::stoll(std::string(digits));
      if (value > kLargestNumber && value <= 2147483648LL) return true;
    }
    i = j;
  }
  return false;
}

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "veltrano-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream file(path_ / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  fs::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  const std::uint8_t flags = bytes[0];
  const bool windows = (flags & 1) != 0;
  const veltrano::Profile& profile =
      windows ? veltrano::windows_profile() : veltrano::linux_profile();
  const std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const std::vector<std::string_view> parts = split(rest, '\x1f', 4);
  if (asks_for_much(parts[0]) || asks_for_much(parts[1])) return 0;

  std::vector<std::string> arguments;
  for (std::string_view argument : split(parts[0], '\n', 9)) {
    if (arguments.size() == 8) break;
    arguments.emplace_back(argument.substr(0, 64));
  }
  if (parts[0].empty()) arguments.clear();

  const ScratchDirectory dir;
  if ((flags & 8) != 0) {
    fs::create_directory(dir.path() / "ages.dat");
  } else if ((flags & 2) != 0) {
    dir.write("ages.dat", parts[2]);
  }
  if ((flags & 16) != 0) {
    fs::create_directory(dir.path() / "knots");
  } else if ((flags & 4) != 0) {
    dir.write("knots", parts[3]);
  }
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    before.insert(entry.path().filename().string());
  }

  std::istringstream in{std::string(parts[1])};
  std::ostringstream out;
  std::ostringstream err;
  const int status = veltrano::run(arguments, in, out, err, dir.path(), profile);
  const std::string o = out.str();
  const std::string e = err.str();

  std::vector<std::string> created;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (before.count(name) == 0) created.push_back(name);
  }
  const std::string what = "run of \"" + show(rest) + "\" (flags " + std::to_string(flags) +
                           "): status " + std::to_string(status) + ", error stream \"" + show(e) +
                           "\"";

  // The exit statuses of the documented endings.
  const std::set<int> statuses = windows ? std::set<int>{0, 1, 2} : std::set<int>{0, 4, 8, 12, 16};
  FUZZ_CHECK(statuses.count(status) == 1, what);
  const std::string_view le = profile.line_end;
  FUZZ_CHECK(o.empty() || o.compare(o.size() - le.size(), le.size(), le) == 0,
             what + ": standard output does not end with a line end");
  if (windows) {
    for (std::size_t at = o.find('\n'); at != std::string::npos; at = o.find('\n', at + 1)) {
      FUZZ_CHECK(at > 0 && o[at - 1] == '\r', what + ": a line without its carriage return");
    }
  }
  FUZZ_CHECK(created.size() <= 1, what + ": more than one file created");
  if (status != 0) {
    FUZZ_CHECK(e.rfind("veltrano: ", 0) == 0 && e.back() == '\n',
               what + ": a fault without its report");
    return 0;
  }
  if (!e.empty()) {
    // A stop with a text: nothing written after it, and no output file.
    const std::string prefix(profile.stop_prefix);
    FUZZ_CHECK(e == prefix + "wrong degree\n" || e == prefix + "Veltrano\n",
               what + ": not a stop line");
    FUZZ_CHECK(created.empty(), what + ": a stop after the output file was created");
    return 0;
  }
  // The normal end, or the stop after the usage text.
  const std::string report_end = std::string(" output file               : \"veltran_");
  const std::size_t last_line = o.rfind(report_end);
  if (last_line == std::string::npos) {
    FUZZ_CHECK(created.empty(), what + ": an output file without a closing report");
    FUZZ_CHECK(o.find("Program VELTRANO") != std::string::npos,
               what + ": neither a closing report nor the usage text");
    return 0;
  }
  const std::string name = o.substr(last_line + report_end.size() - 8, 15);
  FUZZ_CHECK(o.compare(last_line + report_end.size() - 8 + 15, 2 + le.size(),
                       std::string(" \"") + std::string(le)) == 0 &&
                 last_line + report_end.size() + 9 + le.size() == o.size(),
             what + ": the last line of the closing report");
  FUZZ_CHECK(created.size() == 1 && created[0] == name,
             what + ": the report names " + name + ", the run created " +
                 (created.empty() ? std::string("nothing") : created[0]));
  // Every line of the output file: nrr fields of 12 columns and the age in 8.
  const int nrr = (name[9] - '0') * 10 + (name[10] - '0');
  std::ifstream file(dir.path() / name, std::ios::binary);
  const std::string contents((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  const std::size_t length = static_cast<std::size_t>(12 * nrr + 8) + le.size();
  FUZZ_CHECK(!contents.empty() && contents.size() % length == 0,
             what + ": output file of " + std::to_string(contents.size()) + " bytes");
  for (std::size_t at = 0; at < contents.size(); at += length) {
    FUZZ_CHECK(contents.compare(at + length - le.size(), le.size(), le) == 0,
               what + ": a line of the output file of the wrong length");
  }
  // The report counts the lines of the file and names the number of basis functions.
  auto reported = [&](const std::string& text) -> long long {
    const std::size_t at = o.rfind(" " + text);
    FUZZ_CHECK(at != std::string::npos, what + ": no report line \"" + text + "\"");
    const std::size_t end = o.find(le, at);
    return std::stoll(o.substr(at + 1 + text.size(), end - at - 1 - text.size()));
  };
  FUZZ_CHECK(
      reported("number of ages            = ") == static_cast<long long>(contents.size() / length),
      what + ": the report and the output file differ in the number of ages");
  FUZZ_CHECK(reported("number of RR coefficients = ") == nrr,
             what + ": the report and the file name differ in the number of coefficients");
  return 0;
}
