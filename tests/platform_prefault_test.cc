// Faulting a block of memory in at once: its contents stay, and ranges that hold no whole page,
// or none at all, are passed over.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "platform.h"

namespace veltrano {
namespace {

TEST(Prefault, KeepsTheContentsOfTheBlock) {
  // Large enough to come as pages of its own from the allocator, with parts of pages at the ends.
  constexpr std::size_t kCount = (std::size_t{3} << 20) / sizeof(int) + 7;
  int* block = static_cast<int*>(std::calloc(kCount, sizeof(int)));
  ASSERT_NE(block, nullptr);
  std::iota(block, block + kCount / 2, 1);
  errno = 0;
  prefault(block, kCount * sizeof(int));
  EXPECT_EQ(errno, 0);
  for (std::size_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(block[i], i < kCount / 2 ? static_cast<int>(i + 1) : 0) << "element " << i;
  }
  std::free(block);
}

TEST(Prefault, PassesOverRangesWithoutAWholePage) {
  std::vector<char> small(100, 'x');
  errno = 0;
  prefault(small.data() + 1, 50);
  prefault(small.data(), 0);
  prefault(nullptr, 0);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(small, std::vector<char>(100, 'x'));
}

}  // namespace
}  // namespace veltrano
