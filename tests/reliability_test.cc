// Fault injection: standard output that fails (a full device, a closed descriptor, a stream
// that refuses every byte from some point on), an output file on a full device or one that
// cannot be created, directories, dangling links and named pipes in place of the files that a
// run opens or creates, standard input that ends at each prompt, memory that runs out (at the
// start of the process, for a table, for the output file's buffer, for a line that never
// ends), input that a fault report quotes (megabytes of it, terminal escape sequences), and
// inputs far larger than usual (a million ages, a knots line of 50 MB), which must run in
// bounded time and memory. Each case checks the outcome, the exit status of its kind in both
// deliverables, and that no output file appears where none may.
//
// The cases that need a real process run the built programs (`run_program`).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "run.h"
#include "run_harness.h"

namespace veltrano::testing {
namespace {

namespace fs = std::filesystem;

#ifdef VELTRANO_TEST_SANITIZED
constexpr bool kMeasureMemory = false;
#else
constexpr bool kMeasureMemory = true;
#endif

// Exit statuses of the fault kinds exercised here.
int output_fault_status(const Profile& p) {  // standard output, the output file, an input file
  return is_windows(p) ? 2 : 12;
}
int directory_fault_status(const Profile& p) {
  return is_windows(p) ? 2 : 8;
}
int end_of_input_status(const Profile& p) {
  return is_windows(p) ? 2 : 12;
}

void expect_fault_report(const std::string& err) {
  EXPECT_EQ(err.rfind("veltrano: ", 0), 0u) << "error stream: " << err;
  EXPECT_TRUE(!err.empty() && err.back() == '\n') << "error stream: " << err;
}

// ---------------------------------------------------------------------------------------------
// In-process runs with a standard output that accepts only so many bytes.

class RefusingBuffer : public std::streambuf {
 public:
  explicit RefusingBuffer(std::size_t room) : room_(room) {}
  const std::string& accepted() const { return accepted_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (accepted_.size() >= room_) return traits_type::eof();
    accepted_ += traits_type::to_char_type(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t take = std::min(static_cast<std::size_t>(n), room_ - accepted_.size());
    accepted_.append(s, take);
    return static_cast<std::streamsize>(take);
  }

 private:
  std::size_t room_;
  std::string accepted_;
};

struct Scenario {
  const char* name;
  std::vector<std::string> arguments;
  const char* ages;   // contents of "ages.dat", or nullptr for none
  const char* knots;  // contents of "knots", or nullptr for none
  const char* input;  // standard input
};

const Scenario kScenarios[] = {
    {"prompts", {}, nullptr, nullptr, "2\n20\n60\n10\n3\n"},
    {"verbose_files", {"-v", "-d2", "-h"}, "1 0\n2 5\n3 10\n4 19\n", "0\n10\n20\n", ""},
    {"verbose_equidistant", {"-v", "-eq4"}, "1 20\n2 30\n3 40\n", "0\n", "3\n"},
};

struct InProcess {
  int status;
  std::string out;
  std::string err;
  std::vector<std::string> files;
};

InProcess run_refusing(const Profile& profile, const Scenario& scenario, std::size_t room) {
  const TempDir dir;
  if (scenario.ages != nullptr) dir.write("ages.dat", scenario.ages);
  if (scenario.knots != nullptr) dir.write("knots", scenario.knots);
  RefusingBuffer buffer(room);
  std::ostream out(&buffer);
  std::istringstream in{std::string(scenario.input)};
  std::ostringstream err;
  InProcess result;
  result.status = run(scenario.arguments, in, out, err, dir.path(), profile);
  result.out = buffer.accepted();
  result.err = err.str();
  result.files = output_files(dir);
  return result;
}

class Reliability : public ProfileTest {};

// Standard output refuses everything from byte n on, for every n: the run ends with the
// standard-output fault, and when the refused byte belongs to a line before the closing
// report, no output file comes into being.
TEST_P(Reliability, StandardOutputRefusedFromEveryByte) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    const InProcess full = run_refusing(profile(), scenario, std::string::npos);
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(full.files.size(), 1u);
    const std::size_t report = full.out.find(" number of ages");
    ASSERT_NE(report, std::string::npos);
    for (std::size_t room = 0; room < full.out.size(); ++room) {
      SCOPED_TRACE("standard output refused from byte " + std::to_string(room));
      const InProcess cut = run_refusing(profile(), scenario, room);
      EXPECT_EQ(cut.status, output_fault_status(profile()));
      expect_fault_report(cut.err);
      EXPECT_LE(cut.out.size(), room);
      EXPECT_EQ(full.out.compare(0, cut.out.size(), cut.out), 0) << cut.out;
      if (room < report) {
        EXPECT_TRUE(cut.files.empty()) << cut.files.front();
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The built program with its standard output on a full device or closed.
TEST_P(Reliability, StandardOutputOnAFullDeviceOrClosed) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool ages_file;
    const char* input;
    bool output_file_may_exist;  // the first refused line comes after the output file
  };
  const Case cases[] = {
      {"degree prompt", {}, false, "2\n20\n60\n10\n3\n", false},
      {"knots prompt", {"-d2"}, true, "3\n", false},
      {"no prompt", {"-d2", "-eq3"}, true, "", true},
      {"verbose, no prompt", {"-v", "-d3", "-eq5"}, true, "", true},
  };
  for (const Case& c : cases) {
    for (const Stream stream : {Stream::kDevFull, Stream::kClosed}) {
      SCOPED_TRACE(std::string(c.name) + (stream == Stream::kDevFull ? ", /dev/full" : ", closed"));
      const TempDir dir;
      if (c.ages_file) dir.write("ages.dat", ages_dat_by_tens(5));
      ProcessSetup setup;
      setup.arguments = c.arguments;
      setup.input = c.input;
      setup.out = stream;
      const ProcessResult result = run_program(profile(), dir, setup);
      EXPECT_FALSE(result.timed_out);
      EXPECT_EQ(result.status, output_fault_status(profile()));
      expect_fault_report(result.err);
      const std::vector<std::string> files = output_files(dir);
      if (!c.output_file_may_exist) {
        EXPECT_TRUE(files.empty()) << files.front();
      }
      // Whatever was created holds file lines only, never a line meant for the console.
      for (const std::string& name : files) {
        EXPECT_EQ(dir.read(name).find("number of"), std::string::npos) << name;
      }
    }
  }
}

// Standard output is a pipe that nobody reads any more: a line that cannot be written, like any
// other, is the standard-output fault with its report, not the end of the process by a signal.
TEST_P(Reliability, StandardOutputToABrokenPipe) {
  const std::vector<std::string> argument_lists[] = {{}, {"-d2", "-eq3"}};
  for (const std::vector<std::string>& arguments : argument_lists) {
    SCOPED_TRACE(arguments.empty() ? "at the degree prompt" : "at the closing report");
    const TempDir dir;
    dir.write("ages.dat", ages_dat_by_tens(5));
    ProcessSetup setup;
    setup.arguments = arguments;
    setup.input = "2\n3\n";
    setup.out = Stream::kBrokenPipe;
    const ProcessResult result = run_program(profile(), dir, setup);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, output_fault_status(profile()));
    expect_fault_report(result.err);
    if (arguments.empty()) {
      EXPECT_TRUE(output_files(dir).empty());
    }
  }
}

// The output file is a symbolic link to a full device: the writes fail, the run ends with the
// output-file fault, and the closing report is not written.
TEST_P(Reliability, OutputFileOnAFullDevice) {
  for (const int ages : {3, 30000}) {  // one short write, and more than one block
    SCOPED_TRACE(std::to_string(ages) + " ages");
    {
      const TempDir dir;
      dir.write("ages.dat", ages_dat_by_tens(ages));
      fs::create_symlink("/dev/full", dir.path() / "veltran_Q04.dat");
      const RunResult result = run_in(dir, profile(), {"-d2", "-eq3"});
      EXPECT_EQ(result.status, output_fault_status(profile()));
      expect_fault_report(result.err);
      EXPECT_EQ(result.out.find("number of ages"), std::string::npos) << result.out;
      EXPECT_EQ(result.out.find("output file"), std::string::npos) << result.out;
    }
    {
      const TempDir dir;
      dir.write("ages.dat", ages_dat_by_tens(ages));
      fs::create_symlink("/dev/full", dir.path() / "veltran_Q04.dat");
      ProcessSetup setup;
      setup.arguments = {"-d2", "-eq3"};
      const ProcessResult result = run_program(profile(), dir, setup);
      EXPECT_FALSE(result.timed_out);
      EXPECT_EQ(result.status, output_fault_status(profile()));
      expect_fault_report(result.err);
      EXPECT_EQ(result.out.find("number of ages"), std::string::npos) << result.out;
    }
  }
}

// The output file cannot be created: a link into a directory that does not exist.
TEST_P(Reliability, OutputFileThatCannotBeCreated) {
  const TempDir dir;
  dir.write("ages.dat", ages_dat_by_tens(3));
  fs::create_symlink("no-such-directory/file", dir.path() / "veltran_Q04.dat");
  const RunResult result = run_in(dir, profile(), {"-d2", "-eq3"});
  EXPECT_EQ(result.status, output_fault_status(profile()));
  expect_fault_report(result.err);
  EXPECT_EQ(result.out.find("number of ages"), std::string::npos) << result.out;
  EXPECT_FALSE(fs::exists(dir.path() / "no-such-directory"));
}

// A directory, or a dangling link, with the name of each file that the run opens or creates.
TEST_P(Reliability, EntriesThatAreNotFiles) {
  enum class Entry { kDirectory, kDanglingLink };
  struct Case {
    const char* name;
    Entry entry;
    std::vector<std::string> arguments;
    bool ages_file;
    bool knots_file;
    int status;  // 0: the entry is not looked at
    bool directory_kind;
  };
  const Case cases[] = {
      {"ages.dat", Entry::kDirectory, {"-d2", "-eq3"}, false, false, -1, true},
      {"ages.dat", Entry::kDanglingLink, {"-d2", "-eq3"}, false, false, -1, false},
      {"knots", Entry::kDirectory, {"-d2"}, true, false, -1, true},
      {"knots", Entry::kDanglingLink, {"-d2"}, true, false, -1, false},
      {"veltran_Q04.dat", Entry::kDirectory, {"-d2", "-eq3"}, true, false, -1, true},
      // "-a" never looks at "ages.dat", "-eq" never at "knots".
      {"ages.dat", Entry::kDirectory, {"-d2", "-eq3", "-a"}, false, false, 0, true},
      {"knots", Entry::kDirectory, {"-d2", "-eq3"}, true, false, 0, true},
      {"knots", Entry::kDanglingLink, {"-d2", "-eq3"}, true, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) +
                 (c.entry == Entry::kDirectory ? " as a directory" : " as a dangling link") +
                 (c.status == 0 ? ", not looked at" : ""));
    const TempDir dir;
    if (c.ages_file) dir.write("ages.dat", ages_dat_by_tens(4));
    if (c.entry == Entry::kDirectory) {
      fs::create_directory(dir.path() / c.name);
    } else {
      fs::create_symlink("nothing-here", dir.path() / c.name);
    }
    const std::string input = c.status == 0 ? "20\n60\n10\n" : "";
    const RunResult result = run_in(dir, profile(), c.arguments, input);
    if (c.status == 0) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.out.find("does not exist"), std::string::npos) << result.out;
      EXPECT_TRUE(fs::is_regular_file(dir.path() / "veltran_Q04.dat"));
      continue;
    }
    const int status =
        c.directory_kind ? directory_fault_status(profile()) : output_fault_status(profile());
    EXPECT_EQ(result.status, status);
    expect_fault_report(result.err);
    EXPECT_EQ(result.out.find("does not exist"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("number of ages"), std::string::npos) << result.out;
    std::vector<std::string> files = output_files(dir);
    std::erase(files, std::string(c.name));
    EXPECT_TRUE(files.empty()) << files.front();
    // The entry itself is left as it was.
    if (c.entry == Entry::kDirectory) {
      EXPECT_TRUE(fs::is_directory(dir.path() / c.name));
      EXPECT_TRUE(fs::is_empty(dir.path() / c.name));
    }
  }
}

// The same for the built programs, whose exit status is what the platform sees.
TEST_P(Reliability, EntriesThatAreNotFilesAsProcesses) {
  for (const char* name : {"ages.dat", "knots", "veltran_Q04.dat"}) {
    SCOPED_TRACE(name);
    const TempDir dir;
    if (std::string_view(name) != "ages.dat") dir.write("ages.dat", ages_dat_by_tens(4));
    fs::create_directory(dir.path() / name);
    ProcessSetup setup;
    setup.arguments = {"-d2"};
    if (std::string_view(name) != "knots") setup.arguments.push_back("-eq3");
    const ProcessResult result = run_program(profile(), dir, setup);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, directory_fault_status(profile()));
    expect_fault_report(result.err);
    EXPECT_EQ(result.out.find("number of ages"), std::string::npos) << result.out;
  }
}

// Standard input ends at each prompt: the run ends with the end-of-input fault right after
// the prompt, and nothing more is written on standard output.
TEST_P(Reliability, StandardInputEndsAtEachPrompt) {
  const std::string le = eol();
  const std::string degree = " degree ? (1=linear, 2=quad., 3=cubic)" + le;
  const std::string no_ages = " Fileages.dat            does not exist !" + le;
  const std::string minimum = " Minimum age ?" + le;
  const std::string maximum = " Maximum age ?" + le;
  const std::string step = " Step size ?" + le;
  const std::string no_knots = "File \"knots\" does not exist !" + le;
  const std::string knots = "No. of knots ?" + le;
  struct Case {
    const char* prompt;
    std::vector<std::string> arguments;
    bool ages_file;
    std::string answers;
    std::string out;
  };
  const Case cases[] = {
      {"degree", {}, false, "", degree},
      {"minimum", {}, false, "2\n", degree + no_ages + minimum},
      {"maximum", {}, false, "2\n20\n", degree + no_ages + minimum + maximum},
      {"step", {}, false, "2\n20\n60\n", degree + no_ages + minimum + maximum + step},
      {"knots",
       {},
       false,
       "2\n20\n60\n10\n",
       degree + no_ages + minimum + maximum + step + no_knots + knots},
      {"knots, last answer without a line end",
       {},
       false,
       "2\n20\n60\n10",
       degree + no_ages + minimum + maximum + step + no_knots + knots},
      {"minimum after -a", {"-a", "-d1"}, true, "", minimum},
      {"knots after the ages file", {"-d3"}, true, "", no_knots + knots},
  };
  // What may stand after the last answer: nothing an item can be found in.
  const char* const tails[] = {"", "\n", "\n\n", "   ", "  \t \n\n \t\n"};
  for (const Case& c : cases) {
    for (const char* tail : tails) {
      SCOPED_TRACE(std::string("at the ") + c.prompt + " prompt, with the tail \"" + tail + "\"");
      const TempDir dir;
      if (c.ages_file) dir.write("ages.dat", ages_dat_by_tens(4));
      const RunResult result = run_in(dir, profile(), c.arguments, c.answers + tail);
      EXPECT_EQ(result.status, end_of_input_status(profile()));
      expect_fault_report(result.err);
      EXPECT_EQ(result.out, c.out);
      EXPECT_TRUE(output_files(dir).empty());
    }
  }
  // And the control: all five answers given.
  const TempDir dir;
  const RunResult result = run_in(dir, profile(), {}, "2\n20\n60\n10\n3\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(output_files(dir), std::vector<std::string>{"veltran_Q04.dat"});
}

// The built programs with standard input on /dev/null or closed.
TEST_P(Reliability, StandardInputEmptyOrClosedAsProcesses) {
  const std::string le = eol();
  for (const Stream stream : {Stream::kDevNull, Stream::kClosed}) {
    for (const bool ages_file : {false, true}) {
      SCOPED_TRACE(std::string(stream == Stream::kDevNull ? "/dev/null" : "closed") +
                   (ages_file ? ", at the knots prompt" : ", at the degree prompt"));
      const TempDir dir;
      ProcessSetup setup;
      setup.in = stream;
      if (ages_file) {
        dir.write("ages.dat", ages_dat_by_tens(4));
        setup.arguments = {"-d2"};
      }
      const ProcessResult result = run_program(profile(), dir, setup);
      EXPECT_FALSE(result.timed_out);
      if (stream == Stream::kDevNull) {
        EXPECT_EQ(result.status, end_of_input_status(profile()));
      } else {
        EXPECT_NE(result.status, 0);
      }
      expect_fault_report(result.err);
      EXPECT_EQ(result.out, ages_file
                                ? "File \"knots\" does not exist !" + le + "No. of knots ?" + le
                                : " degree ? (1=linear, 2=quad., 3=cubic)" + le);
      EXPECT_TRUE(output_files(dir).empty());
    }
  }
}

// An input file that is a named pipe: it opens and reads, but it cannot be rewound after the
// count pass, which is a fault of the input file.
TEST_P(Reliability, InputFilesThatCannotBeRewound) {
  struct Case {
    const char* name;
    const char* contents;
    std::vector<std::string> arguments;
    bool ages_file;
  };
  const Case cases[] = {
      {"ages.dat", "1 20\n2 30\n3 40\n", {"-d2", "-eq3"}, false},
      {"knots", "0\n50\n", {"-d2"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    if (c.ages_file) dir.write("ages.dat", ages_dat_by_tens(3));
    const fs::path pipe = dir.path() / c.name;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> finished{false};
    std::thread writer([&] {
      // Waits for the run to open the pipe for reading, then hands it the contents.
      while (!finished) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        const std::string_view text = c.contents;
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        return;
      }
    });
    const RunResult result = run_in(dir, profile(), c.arguments);
    finished = true;
    writer.join();
    EXPECT_EQ(result.status, output_fault_status(profile()));
    expect_fault_report(result.err);
    EXPECT_EQ(result.out.find("number of ages"), std::string::npos) << result.out;
    EXPECT_TRUE(output_files(dir).empty());
  }
}

// Memory runs out when the ages of a typed-in range are given their slots: 0 to 2*10^9 asks
// for 2,000,000,001 of them, far beyond a limit of 1 GiB on the address space.
TEST_P(Reliability, MemoryExhaustedForTheAges) {
#ifdef VELTRANO_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers need an unlimited address space";
#endif
  const TempDir dir;
  ProcessSetup setup;
  setup.arguments = {"-d3", "-eq3"};
  setup.input = "0\n2000000000\n1000000000\n";
  setup.address_space_kib = 1024 * 1024;
  const ProcessResult result = run_program(profile(), dir, setup);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, is_windows(profile()) ? 1 : 16);
  expect_fault_report(result.err);
  const std::string le = eol();
  EXPECT_EQ(result.out, " Fileages.dat            does not exist !" + le + " Minimum age ?" + le +
                            " Maximum age ?" + le + " Step size ?" + le);
  EXPECT_TRUE(output_files(dir).empty());
}

int memory_fault_status(const Profile& p) {
  return is_windows(p) ? 1 : 16;
}

// A process whose address space is too small for the program to be loaded and set up before
// any of its code runs: the kernel, the loader or the C library gives up with status 127 or
// ends it by SIGSEGV, and the program writes nothing.
bool never_started(const ProcessResult& result) {
  return (result.status == 127 || result.status == 128 + SIGSEGV) && result.out.empty() &&
         (result.status == 127 || result.err.empty());
}

// An output file left by an earlier run, which a run that fails before it writes must keep.
constexpr std::string_view kEarlierOutput = "  0.50000000  0.50000000       0\n";

// The least limit on the address space (in KiB, to `step` KiB) at which `passes` holds, from
// `low`, where it does not, to `high`, where it does.
template <class Passes>
long least_limit(long low, long high, long step, Passes passes) {
  while (high - low > step) {
    const long middle = low + std::max(step, (high - low) / 2 / step * step);
    if (passes(middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

// Memory runs out at the start of the process, before the run (its streams, its arguments):
// at every limit in the MiB below the least at which the program gets as far as its first
// prompt, the program either cannot be loaded at all or ends with the exhausted-memory fault
// and its report, never by an abort, and the output file of an earlier run stays as it was.
TEST_P(Reliability, MemoryExhaustedAtTheStartOfTheProcess) {
#ifdef VELTRANO_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers need an unlimited address space";
#endif
  const TempDir dir;
  dir.write("veltran_Q04.dat", kEarlierOutput);
  auto run_at = [&](long kib) {
    ProcessSetup setup;
    setup.arguments = {"-v", "-h"};
    setup.address_space_kib = kib;
    return run_program(profile(), dir, setup);
  };
  // Past its start, the run asks for the degree and meets the end of standard input.
  const auto started = [&](long kib) {
    return run_at(kib).status == end_of_input_status(profile());
  };
  ASSERT_TRUE(started(64 * 1024));
  ASSERT_FALSE(started(256));
  const long least = least_limit(256, 64 * 1024, 4, started);
  int faults = 0;
  for (long kib = std::max(256L, least - 1024); kib < least; kib += 4) {
    SCOPED_TRACE("address space limited to " + std::to_string(kib) + " KiB");
    const ProcessResult result = run_at(kib);
    EXPECT_FALSE(result.timed_out);
    if (never_started(result)) continue;
    ++faults;
    EXPECT_EQ(result.status, memory_fault_status(profile())) << result.err;
    expect_fault_report(result.err);
    EXPECT_EQ(dir.read("veltran_Q04.dat"), kEarlierOutput);
    EXPECT_EQ(output_files(dir), std::vector<std::string>{"veltran_Q04.dat"});
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(faults, 0) << "every limit below " << least << " KiB kept the program from loading";
}

// Memory runs out for the write buffer of the output file: at every limit in the MiB below the
// least at which the run ends well, the run ends with the exhausted-memory fault, and the
// output file of an earlier run stays as it was.
TEST_P(Reliability, MemoryExhaustedBeforeTheOutputFileIsWritten) {
#ifdef VELTRANO_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers need an unlimited address space";
#endif
  const TempDir dir;
  dir.write("ages.dat", ages_dat_by_tens(10'000));
  const std::string name = "veltran_C10.dat";
  auto run_at = [&](long kib) {
    dir.write(name, kEarlierOutput);
    ProcessSetup setup;
    setup.arguments = {"-d3", "-eq8"};
    setup.address_space_kib = kib;
    return run_program(profile(), dir, setup);
  };
  const auto runs = [&](long kib) { return run_at(kib).status == 0; };
  ASSERT_TRUE(runs(4 * 1024 * 1024));
  ASSERT_EQ(output_files(dir), std::vector<std::string>{name});
  ASSERT_NE(dir.read(name), kEarlierOutput);
  const long least = least_limit(1024, 4 * 1024 * 1024, 4, runs);
  for (long kib = least - 1024; kib < least; kib += 16) {
    SCOPED_TRACE("address space limited to " + std::to_string(kib) + " KiB");
    const ProcessResult result = run_at(kib);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, memory_fault_status(profile())) << result.err;
    expect_fault_report(result.err);
    EXPECT_EQ(result.out.find("number of ages"), std::string::npos) << result.out;
    EXPECT_EQ(dir.read(name), kEarlierOutput);
    EXPECT_EQ(output_files(dir), std::vector<std::string>{name});
    if (::testing::Test::HasFailure()) return;
  }
}

// A line that never ends (the bytes of /dev/zero) exhausts memory while it is read: an answer
// on standard input ends the run with the exhausted-memory fault, like a line of "ages.dat",
// right after the prompt, and the output file of an earlier run stays as it was.
TEST_P(Reliability, MemoryExhaustedByALineThatNeverEnds) {
#ifdef VELTRANO_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers need an unlimited address space";
#endif
  const std::string le = eol();
  enum class Ages { kNone, kFile, kEndless };
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Ages ages;
    Stream in;
    std::string out;
  };
  const Case cases[] = {
      {"the degree answer",
       {},
       Ages::kNone,
       Stream::kDevZero,
       " degree ? (1=linear, 2=quad., 3=cubic)" + le},
      {"the knots answer",
       {"-d2"},
       Ages::kFile,
       Stream::kDevZero,
       "File \"knots\" does not exist !" + le + "No. of knots ?" + le},
      {"a line of \"ages.dat\"", {"-d2", "-eq3"}, Ages::kEndless, Stream::kDevNull, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    if (c.ages == Ages::kFile) dir.write("ages.dat", ages_dat_by_tens(4));
    if (c.ages == Ages::kEndless) fs::create_symlink("/dev/zero", dir.path() / "ages.dat");
    dir.write("veltran_Q04.dat", kEarlierOutput);
    ProcessSetup setup;
    setup.arguments = c.arguments;
    setup.in = c.in;
    setup.address_space_kib = 128 * 1024;
    const ProcessResult result = run_program(profile(), dir, setup);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, memory_fault_status(profile())) << result.err;
    expect_fault_report(result.err);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(dir.read("veltran_Q04.dat"), kEarlierOutput);
    EXPECT_EQ(output_files(dir), std::vector<std::string>{"veltran_Q04.dat"});
  }
}

// Input that did not read, quoted by the report of the built programs: an answer of 8 MB of
// terminal escape sequences, and an option value that holds some, give a report of one short
// line of printable ASCII.
TEST_P(Reliability, ReportsOfInputThatDidNotReadAreShortAndPrintable) {
  std::string escapes;
  while (escapes.size() < (8u << 20))
    escapes +=
        "\x1b[2J\x1b[H\x1b]2;x\x07\x9b"
        "1m\t\r";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {"an answer of 8 MB", {}, "x" + escapes + "\n"},
      {"an option value", {"-eq\x1b[2J\x1b]2;x\x07"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    ProcessSetup setup;
    setup.arguments = c.arguments;
    setup.input = c.input;
    const ProcessResult result = run_program(profile(), dir, setup);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, is_windows(profile()) ? 2 : 4);
    expect_fault_report(result.err);
    ASSERT_FALSE(result.err.empty());
    EXPECT_LT(result.err.size(), 200u) << result.err.substr(0, 200);
    const std::string_view report(result.err.data(), result.err.size() - 1);
    EXPECT_TRUE(std::all_of(report.begin(), report.end(), [](char ch) {
      return ch >= 0x20 && ch < 0x7f;
    })) << report.substr(0, 200);
  }
}

// ---------------------------------------------------------------------------------------------
// Large inputs.

void expect_bounded(const ProcessResult& result, double seconds, long mib) {
  EXPECT_FALSE(result.timed_out);
  EXPECT_LT(result.seconds, seconds * kSlowdown) << "the run took " << result.seconds << " s";
  if (kMeasureMemory) {
    EXPECT_LT(result.max_rss_kib, mib * 1024)
        << "the run used " << result.max_rss_kib / 1024 << " MiB";
  }
}

// Under the sanitizers the programs run many times slower, so there the inputs are smaller.
struct AgesCase {
  int ages;  // the ages 0 to ages - 1
  const char* count;
  const char* second_line;
  int middle;
  const char* middle_line;
  const char* last_line;
};
#ifdef VELTRANO_TEST_SANITIZED
// Knots 0, 100000 and 200000.
constexpr AgesCase kManyAges{200'001,
                             "200001",
                             "  0.99999000  0.00001000  0.00000000       1",
                             99'999,
                             "  0.00001000  0.99999000  0.00000000   99999",
                             "  0.00000000  0.00000000  1.00000000  200000"};
constexpr std::size_t kLongLine = 10u << 20;
#else
// Knots 0, 499999.5 and 999999.
constexpr AgesCase kManyAges{1'000'000,
                             "1000000",
                             "  0.99999800  0.00000200  0.00000000       1",
                             499'999,
                             "  0.00000100  0.99999900  0.00000000  499999",
                             "  0.00000000  0.00000000  1.00000000  999999"};
constexpr std::size_t kLongLine = 50u << 20;
#endif

TEST_P(Reliability, AMillionAges) {
  const int ages = kManyAges.ages;
  const TempDir dir;
  {
    std::string text;
    text.reserve(15 * static_cast<std::size_t>(ages));
    for (int i = 1; i <= ages; ++i) {
      text += std::to_string(i);
      text += ' ';
      text += std::to_string(i - 1);
      text += '\n';
    }
    dir.write("ages.dat", text);
  }
  ProcessSetup setup;
  setup.arguments = {"-d1", "-eq3"};
  const ProcessResult result = run_program(profile(), dir, setup);
  EXPECT_EQ(result.status, 0) << result.err;
  expect_bounded(result, 15, 300);
  const std::string le = eol();
  const std::string count = kManyAges.count;
  const std::string number =
      is_windows(profile()) ? std::string(12 - count.size(), ' ') + count : " " + count;
  EXPECT_NE(result.out.find(" number of ages            = " + number + le), std::string::npos)
      << result.out;
  // The first age lies on the first knot, the last on the last.
  const std::string file = dir.read("veltran_L03.dat");
  const std::size_t line = 44 + le.size();
  ASSERT_EQ(file.size(), line * static_cast<std::size_t>(ages));
  EXPECT_EQ(file.substr(0, line), "  1.00000000  0.00000000  0.00000000       0" + le);
  EXPECT_EQ(file.substr(line, line), kManyAges.second_line + le);
  EXPECT_EQ(file.substr(line * static_cast<std::size_t>(kManyAges.middle), line),
            kManyAges.middle_line + le);
  EXPECT_EQ(file.substr(file.size() - line), kManyAges.last_line + le);
}

// A knots line of 50 MB: its first item is the knot, the rest of the line is passed over.
TEST_P(Reliability, AKnotsLineOf50Megabytes) {
  constexpr std::size_t kLine = kLongLine;
  // "0" and then numbers up to the length of the line.
  auto numbers = [] {
    std::string text;
    text.reserve(kLine + 16);
    text += "0";
    while (text.size() < kLine)
      text += " 12345.678e3";
    return text;
  };
  const char* const names[] = {
      "numbers after the first knot",
      "numbers after the last knot",
      "text after the last knot, no line end",
      "blanks before the last knot",
      "an item of 50 MB",
  };
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(names[k]);
    const TempDir dir;
    dir.write("ages.dat", "1 0\n2 50\n");
    {
      // Made and written here, and gone before the run: a forked run counts the memory of
      // this process in its own peak.
      std::string knots;
      switch (k) {
        case 0:
          knots = numbers() + "\n100\n";
          break;
        case 1:
          knots = "0\n100 " + numbers().substr(2) + "\n";
          break;
        case 2:
          knots = "0\n100, " + std::string(kLine, 'x');
          break;
        case 3:
          knots = "0\n" + std::string(kLine, ' ') + "100\n";
          break;
        default:
          knots = "0\n100." + std::string(kLine, '0') + "\n";
          break;
      }
      dir.write("knots", knots);
    }
    ProcessSetup setup;
    setup.arguments = {"-d1"};
    const ProcessResult result = run_program(profile(), dir, setup);
    EXPECT_EQ(result.status, 0) << result.err;
    expect_bounded(result, 15, 300);
    const std::string le = eol();
    const std::string count = is_windows(profile()) ? "           2" : " 2";
    EXPECT_EQ(result.out.rfind(" no. of user-specified knots =" + count + le, 0), 0u)
        << result.out.substr(0, 200);
    // Knots 0 and 100, clamped: tvec 0, 0, 100, 100.
    EXPECT_EQ(dir.read("veltran_L02.dat"),
              "  1.00000000  0.00000000       0" + le + "  0.50000000  0.50000000      50" + le);
  }
}

// A degree answer behind 50 MB of empty lines and blanks on standard input.
TEST_P(Reliability, AnAnswerBehindFiftyMegabytesOfBlankLines) {
  std::string input;
  input.reserve(52u << 20);
  for (int i = 0; i < 1 << 20; ++i)
    input += "                                             \t   \n";
  input += "   2\n";
  const TempDir dir;
  dir.write("ages.dat", ages_dat_by_tens(3));
  const auto start = std::chrono::steady_clock::now();
  const RunResult result = run_in(dir, profile(), {"-eq3"}, input);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_LT(seconds, 15 * kSlowdown);
  EXPECT_TRUE(fs::exists(dir.path() / "veltran_Q04.dat"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, Reliability, ::testing::ValuesIn(kProfiles), profile_name);

}  // namespace
}  // namespace veltrano::testing
