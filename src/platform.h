// What the program asks of the platform: files in the working directory and the
// floating-point environment of a run.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "line_sources.h"

namespace veltrano {

// True when an entry of that name exists, whatever its kind.
bool entry_exists(const std::filesystem::path& path);

// An input file, read as lines. Failures to open or rewind it are faults; a read error
// simply ends the lines, like the end of the file.
class InputFile : public LineSource {
 public:
  // `name` is how reports call the file.
  InputFile(const std::filesystem::path& path, std::string_view name);
  bool next_line(std::string_view& line) override;
  long line_number() const override { return line_number_; }
  void rewind();

 private:
  bool fill();

  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string name_;
  std::unique_ptr<char[]> chunk_;  // not zeroed: every byte read is written first
  std::size_t chunk_pos_ = 0;
  std::size_t chunk_end_ = 0;
  bool at_end_ = false;
  std::string line_;
  long line_number_ = 0;
};

// The output file, written in large blocks. Every failure is a fault.
class OutputFile {
 public:
  OutputFile(const std::filesystem::path& path, std::string_view name);
  ~OutputFile();
  // Bytes to append; written out once enough have gathered.
  std::string& buffer() { return buffer_; }
  void write_if_full();
  void close();

 private:
  void write_buffer();

  std::FILE* file_ = nullptr;
  std::string name_;
  std::string buffer_;
};

// The floating-point environment of a run: results below the smallest normal double become
// zero, and (when asked) such operands read as zero. The previous environment comes back
// when the guard goes.
class FloatEnvironment {
 public:
  explicit FloatEnvironment(bool tiny_operands_as_zero);
  ~FloatEnvironment();
  FloatEnvironment(const FloatEnvironment&) = delete;
  FloatEnvironment& operator=(const FloatEnvironment&) = delete;

 private:
  unsigned saved_ = 0;
};

// Asks the system to back the pages of [data, data + bytes) with memory now, in one call
// rather than one fault per page at first touch; the memory keeps its contents. Where the
// system offers no such call or refuses it, nothing happens and the pages come at first touch.
void prefault(void* data, std::size_t bytes);

}  // namespace veltrano
