// A table of numbers allocated once at its final size, zero-filled, and never resized.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "run_end.h"

namespace veltrano {

template <typename T>
class Table {
  static_assert(std::is_trivial_v<T>);

 public:
  Table() = default;

  // A failed allocation is the exhausted-memory fault, naming `what`. The memory comes
  // zeroed from the allocator, which for large blocks costs no pass over them.
  static Table allocate(std::size_t count, std::string_view what) {
    Table table;
    table.data_.reset(static_cast<T*>(std::calloc(count == 0 ? 1 : count, sizeof(T))));
    if (!table.data_) {
      throw Fault(FaultKind::kOutOfMemory, "out of memory for " + std::string(what) + " (" +
                                               std::to_string(count) + " elements)");
    }
    table.size_ = count;
    return table;
  }

  std::size_t size() const { return size_; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  std::span<T> span() { return {data_.get(), size_}; }
  std::span<const T> span() const { return {data_.get(), size_}; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T[], Free> data_;
  std::size_t size_ = 0;
};

}  // namespace veltrano
