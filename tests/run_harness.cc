/*
 * Sets up runs of the program for tests and builds the text they are compared with. A run starts
 * from a temporary directory that the test fills; run_in then calls run with string streams inside
 * the test process, while run_program forks, redirects the three standard streams and executes a
 * built binary. Both hand back the status and the captured text. The text helpers choose between
 * the two profiles through is_windows.
 */
#include "run_harness.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "run.h"

namespace veltrano::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrano-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory");
  }
  // mkdtemp replaces the X characters in the buffer itself, so the pattern is the real directory
  // name only after the call.
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // A test may have taken rights away from the directory, and without them its entries could not
  // be removed. The error_code overloads keep the destructor from throwing.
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
  // For an empty file this insertion sets the fail bit of the string stream, but str() still
  // returns an empty string.
  bytes << file.rdbuf();
  return bytes.str();
}

bool TempDir::exists(const std::string& name) const {
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, error));
}

RunResult run_in(const TempDir& dir, const Profile& profile,
                 const std::vector<std::string>& arguments, std::string_view input) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  // The directory goes in as an argument, so the working directory of the test process is not
  // changed here.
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
  // Profiles are told apart by address, not by content: a copy of the Windows profile would count
  // as Linux.
  return &profile == &windows_profile();
}

std::string profile_name(const ::testing::TestParamInfo<const Profile*>& info) {
  return is_windows(*info.param) ? "Windows" : "Linux";
}

std::string_view line_end(const Profile& profile) {
  return is_windows(profile) ? "\r\n" : "\n";
}

std::string wrong_degree_stop(const Profile& profile) {
  // Both forms end in a plain "\n", even where line_end gives "\r\n".
  return is_windows(profile) ? "STOP wrong degree\n" : "wrong degree\n";
}

std::string veltrano_stop(const Profile& profile) {
  return is_windows(profile) ? "STOP Veltrano\n" : "Veltrano\n";
}

std::string blanks(std::size_t count) {
  return std::string(count, ' ');
}

std::string right(std::string_view text, std::size_t width) {
  // The sizes are unsigned, so the test comes before the subtraction, which would otherwise wrap.
  // "123" in width 5 gets two blanks, in width 2 none.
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
  // Directory iteration has no fixed order. The sort is by characters, so "veltran_10" comes
  // before "veltran_2".
  std::sort(names.begin(), names.end());
  return names;
}

std::string ages_dat(std::initializer_list<int> ages) {
  std::string text;
  int position = 0;
  for (int age : ages)
    text += std::to_string(++position) + " " + std::to_string(age) + "\n";
  return text;
}

std::string ages_dat_by_tens(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += std::to_string(i) + " " + std::to_string(10 * (i + 1)) + "\n";
  }
  return text;
}

namespace {

namespace fs = std::filesystem;

fs::path program_directory() {
  if (const char* directory = std::getenv("VELTRANO_PROGRAM_DIR")) return directory;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // Two steps up from the executable: /b/tests/t leads to /b/src.
  return self.parent_path().parent_path() / "src";
}

fs::path program_for(const Profile& profile) {
  return program_directory() / (is_windows(profile) ? "veltrano-winprofile" : "veltrano");
}

}  // namespace

ProcessResult run_program(const Profile& profile, const TempDir& dir, const ProcessSetup& setup) {
  ProcessResult result;
  const fs::path program = program_for(profile);
  if (!fs::exists(program)) {
    ADD_FAILURE() << "the program " << program << " is missing: build it first";
    return result;
  }
  // The stream files get a directory of their own, so that they do not turn up among the files of
  // the run.
  const TempDir streams;
  streams.write("stdin", setup.input);
  const std::string in_path = setup.in == Stream::kFile      ? (streams.path() / "stdin").string()
                              : setup.in == Stream::kDevZero ? std::string("/dev/zero")
                                                             : std::string("/dev/null");
  const std::string out_path =
      setup.out == Stream::kFile ? (streams.path() / "stdout").string() : std::string("/dev/full");
  const std::string err_path = (streams.path() / "stderr").string();
  const std::string cwd = dir.path().string();
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
  // These pointers lead into the strings of words, which must stay unchanged until execv. All of
  // this is built before the fork because the child may not allocate memory.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  // A pipe whose reading end is closed before the run starts.
  int broken_pipe = -1;
  if (setup.out == Stream::kBrokenPipe) {
    int ends[2];
    if (::pipe(ends) != 0) {
      ADD_FAILURE() << "pipe failed";
      return result;
    }
    ::close(ends[0]);
    broken_pipe = ends[1];
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  // The child leaves through _exit, which runs no destructors and flushes no buffers inherited
  // from the test: 126 for a failed setup step, 127 for a failed execv.
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (setup.address_space_kib > 0) {
      // KiB to bytes: 1024 becomes 1048576. Soft and hard limit are equal, and they stay in force
      // across execv.
      const auto bytes = static_cast<rlim_t>(setup.address_space_kib) << 10;
      const rlimit limit{bytes, bytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    // A later open may take the freed number 0, but that descriptor is closed again after dup2, so
    // the program still starts without standard input.
    if (setup.in == Stream::kClosed) {
      ::close(0);
    } else {
      const int fd = ::open(in_path.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, 0) < 0) ::_exit(126);
      ::close(fd);
    }
    if (setup.out == Stream::kClosed) {
      ::close(1);
    } else if (setup.out == Stream::kBrokenPipe) {
      if (::dup2(broken_pipe, 1) < 0) ::_exit(126);
      ::close(broken_pipe);
    } else {
      const int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(126);
      ::close(fd);
    }
    const int fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
    ::close(fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (broken_pipe >= 0) ::close(broken_pipe);
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  // A timeout of 60 gives 1200 seconds when kSlowdown is 20.
  const auto deadline = start + std::chrono::duration<double>(setup.timeout_seconds * kSlowdown);
  int status = 0;
  rusage usage{};
  for (;;) {
    // WNOHANG returns 0 while the child runs, which leaves room for the deadline check. wait4 also
    // reports the resource use of this one child.
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      // The blocking wait above has reaped the killed child, so status and usage are filled in
      // here too; death by SIGKILL gives 128 + 9 = 137.
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.max_rss_kib = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The file "stdout" exists only for kFile, and read throws when a file is missing.
  if (setup.out == Stream::kFile) result.out = streams.read("stdout");
  result.err = streams.read("stderr");
  return result;
}

}  // namespace veltrano::testing
