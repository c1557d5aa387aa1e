#include "platform.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define VELTRANO_HAS_MXCSR 1
#endif

#include "run_end.h"

namespace veltrano {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 18;
// Input files are small; a larger chunk would only cost page faults at every start.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

// A failed query counts as "not a directory", so a missing path goes on to fopen and gets its
// error from there.
bool names_directory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

std::string reason(int error) {
  return error != 0 ? std::strerror(error) : "unknown error";
}

// The opened file, or null with errno telling why. A file that could not be opened for want of
// memory is exhausted memory, like any other allocation that fails.
std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
  errno = 0;
  std::FILE* file = std::fopen(path.string().c_str(), mode);
  if (file == nullptr && errno == ENOMEM) throw std::bad_alloc();
  return file;
}

}  // namespace

// Looks at the entry itself rather than through a symbolic link, so a link whose target is gone
// still exists here.
bool entry_exists(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return std::filesystem::exists(status);
}

InputFile::InputFile(const std::filesystem::path& path, std::string_view name) : name_(name) {
  if (names_directory(path)) {
    throw Fault(FaultKind::kInputFile,
                "cannot open the input file \"" + name_ + "\": it is a directory", true);
  }
  file_.reset(open_file(path, "rb"));
  if (!file_) {
    throw Fault(FaultKind::kInputFile,
                "cannot open the input file \"" + name_ + "\": " + reason(errno));
  }
  chunk_.reset(new char[kReadChunk]);
}

bool InputFile::fill() {
  if (at_end_) return false;
  chunk_end_ = std::fread(chunk_.get(), 1, kReadChunk, file_.get());
  chunk_pos_ = 0;
  if (chunk_end_ == 0) at_end_ = true;  // the end of the file, or a read error
  return chunk_end_ > 0;
}

bool InputFile::next_line(std::string_view& line) {
  line_.clear();
  bool any = false;
  for (;;) {
    if (chunk_pos_ == chunk_end_ && !fill()) break;
    any = true;
    const char* begin = chunk_.get() + chunk_pos_;
    const auto* newline =
        static_cast<const char*>(std::memchr(begin, '\n', chunk_end_ - chunk_pos_));
    if (newline == nullptr) {
      line_.append(begin, chunk_end_ - chunk_pos_);
      chunk_pos_ = chunk_end_;
      continue;
    }
    chunk_pos_ += static_cast<std::size_t>(newline - begin) + 1;
    ++line_number_;
    // A line that lies whole in the chunk is handed out where it stands.
    std::string_view whole = line_.empty() ? std::string_view(begin, newline)
                                           : std::string_view(line_.append(begin, newline));
    if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
    line = whole;
    return true;
  }
  if (!any) return false;
  ++line_number_;  // a last line without its line end
  line = line_;
  return true;
}

void InputFile::rewind() {
  if (std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    throw Fault(FaultKind::kInputFile,
                "cannot rewind the input file \"" + name_ + "\": " + reason(errno));
  }
  std::clearerr(file_.get());
  // Equal positions discard what was read ahead and make the next call fill the chunk from the
  // start.
  chunk_pos_ = chunk_end_ = 0;
  at_end_ = false;
  line_number_ = 0;
}

OutputFile::OutputFile(const std::filesystem::path& path, std::string_view name) : name_(name) {
  if (names_directory(path)) {
    throw Fault(FaultKind::kOutputFile,
                "cannot create the output file \"" + name_ + "\": it is a directory", true);
  }
  // Every buffer is asked for before the file is created or truncated: when memory runs out,
  // a file of an earlier run stays as it was.
  buffer_.reserve(kBlockSize + 4096);
  file_ = open_file(path, "wb");
  if (file_ == nullptr) {
    throw Fault(FaultKind::kOutputFile,
                "cannot create the output file \"" + name_ + "\": " + reason(errno));
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the blocks are ours
}

// Closes a file that close() never released, as when a fault unwinds the stack; bytes still in the
// buffer are dropped.
OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::write_buffer() {
  errno = 0;
  const std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  if (written != buffer_.size()) {
    throw Fault(FaultKind::kOutputFile,
                "cannot write the output file \"" + name_ + "\": " + reason(errno));
  }
  buffer_.clear();
}

void OutputFile::write_if_full() {
  if (buffer_.size() >= kBlockSize) write_buffer();
}

void OutputFile::close() {
  if (!buffer_.empty()) write_buffer();
  std::FILE* file = file_;
  file_ = nullptr;
  errno = 0;
  if (std::fclose(file) != 0) {
    throw Fault(FaultKind::kOutputFile,
                "cannot close the output file \"" + name_ + "\": " + reason(errno));
  }
}

#ifdef VELTRANO_HAS_MXCSR
FloatEnvironment::FloatEnvironment(bool tiny_operands_as_zero) : saved_(_mm_getcsr()) {
  constexpr unsigned kFlushToZero = 0x8000;
  constexpr unsigned kDenormalsAreZero = 0x0040;
  constexpr unsigned kAllExceptionsMasked = 0x1f80;
  unsigned control = saved_ | kFlushToZero | kAllExceptionsMasked;
  if (tiny_operands_as_zero) control |= kDenormalsAreZero;
  _mm_setcsr(control);
}
FloatEnvironment::~FloatEnvironment() {
  _mm_setcsr(saved_);
}
#else
FloatEnvironment::FloatEnvironment(bool) {}
FloatEnvironment::~FloatEnvironment() = default;
#endif

#if defined(__linux__)
void prefault(void* data, std::size_t bytes) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older headers lack it
#endif
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0 || data == nullptr) return;
  const auto page = static_cast<std::uintptr_t>(page_size);
  // Whole pages inside the block: the call takes page-aligned ranges only.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
  if (begin >= end) return;
  // Refused by kernels before 5.14 (EINVAL): the pages then come at first touch.
  const int saved_errno = errno;
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  errno = saved_errno;
}
#else
void prefault(void*, std::size_t) {}
#endif

}  // namespace veltrano
