// The floor under any run of veltrano on a given case: what no way of writing the program can
// avoid. It allocates one block the size of the basis table and writes every byte of it once
// (which pays for the page faults and for touching the memory), then writes as many bytes as
// the output file holds, in blocks from one prepared buffer, to a file in the current
// directory, and closes that file.
//
//   veltrano_baseline TABLE_BYTES OUTPUT_BYTES FILE [huge]
//
// With "huge" the block is asked to be backed by transparent huge pages, as the program could
// ask for its table.
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

std::size_t parse_size(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') {
    std::fprintf(stderr, "veltrano_baseline: not a byte count: %s\n", text);
    std::exit(2);
  }
  return static_cast<std::size_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: veltrano_baseline TABLE_BYTES OUTPUT_BYTES FILE [huge]\n");
    return 2;
  }
  const std::size_t table_bytes = parse_size(argv[1]);
  const std::size_t output_bytes = parse_size(argv[2]);
  const bool huge = argc == 5 && std::string(argv[4]) == "huge";

  // Like the table: one block from the allocator, every byte written.
  void* raw = nullptr;
  if (huge) {
    if (posix_memalign(&raw, std::size_t{2} << 20, table_bytes == 0 ? 1 : table_bytes) != 0) {
      raw = nullptr;
    }
    if (raw != nullptr) madvise(raw, table_bytes, MADV_HUGEPAGE);
  } else {
    raw = std::malloc(table_bytes == 0 ? 1 : table_bytes);
  }
  if (raw == nullptr) {
    std::fprintf(stderr, "veltrano_baseline: out of memory\n");
    return 1;
  }
  auto* table = static_cast<unsigned char*>(raw);
  std::memset(table, 0, table_bytes);
  // Keep the fill from being optimised away.
  asm volatile("" : : "r"(table) : "memory");

  // One block of line-like text, written over and over.
  std::vector<char> block(std::max<std::size_t>(1, std::min(kBlockSize, output_bytes)), '0');
  for (std::size_t i = 99; i < block.size(); i += 100)
    block[i] = '\n';
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "veltrano_baseline: cannot create %s\n", argv[3]);
    return 2;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::size_t left = output_bytes;
  while (left > 0) {
    const std::size_t n = left < block.size() ? left : block.size();
    if (std::fwrite(block.data(), 1, n, file) != n) {
      std::fprintf(stderr, "veltrano_baseline: cannot write %s\n", argv[3]);
      return 2;
    }
    left -= n;
  }
  if (std::fclose(file) != 0) {
    std::fprintf(stderr, "veltrano_baseline: cannot close %s\n", argv[3]);
    return 2;
  }
  std::free(raw);
  return 0;
}
