// The floor under any run of veltrano on a given case: what no way of writing the program can
// avoid. It allocates one block the size of the basis table and has its pages backed by
// memory, then writes as many bytes as the output file holds, in blocks from one prepared
// buffer, to a file in the current directory, and closes that file.
//
//   veltrano_baseline TABLE_BYTES OUTPUT_BYTES FILE [memset|populate|huge]
//
// How the block gets its memory:
//   memset    (the default) every byte written once: one page fault per page at first touch
//   populate  all pages faulted in by one madvise(MADV_POPULATE_WRITE) call (Linux 5.14 and
//             later), which is how the program fills its table in where the system offers it
//   huge      as memset, with the block asked to be backed by transparent huge pages
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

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
  const std::string mode = argc == 5 ? argv[4] : "memset";
  if ((argc != 4 && argc != 5) || (mode != "memset" && mode != "populate" && mode != "huge")) {
    std::fprintf(stderr,
                 "usage: veltrano_baseline TABLE_BYTES OUTPUT_BYTES FILE [memset|populate|huge]\n");
    return 2;
  }
  const std::size_t table_bytes = parse_size(argv[1]);
  const std::size_t output_bytes = parse_size(argv[2]);

  // Like the table: one block from the allocator.
  void* raw = nullptr;
  if (mode == "huge") {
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
  if (mode == "populate") {
    // The whole pages of the block; a large block from the allocator is fresh pages of its own.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(table) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(table) + table_bytes) / page * page;
    if (begin < end &&
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0) {
      std::fprintf(stderr, "veltrano_baseline: madvise(MADV_POPULATE_WRITE): %s\n",
                   std::strerror(errno));
      return 2;
    }
  } else {
    std::memset(table, 0, table_bytes);
  }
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
