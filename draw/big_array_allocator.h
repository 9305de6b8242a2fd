#ifndef FROSTLE_DRAW_BIG_ARRAY_ALLOCATOR_H_
#define FROSTLE_DRAW_BIG_ARRAY_ALLOCATOR_H_

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace frostle {

// Allocates like std::allocator, but asks the kernel to back blocks of 2 MiB
// and more with huge pages: a million names then cost a few hundred page
// faults instead of thousands, and their random access few TLB misses.
template <typename T>
class BigArrayAllocator {
 public:
  using value_type = T;

  BigArrayAllocator() = default;
  template <typename U>
  BigArrayAllocator(const BigArrayAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    void* memory = bytes < kHugePage
                       ? std::malloc(bytes)
                       : std::aligned_alloc(kHugePage, RoundUp(bytes));
    if (memory == nullptr) throw std::bad_alloc();
    if (bytes >= kHugePage) madvise(memory, RoundUp(bytes), MADV_HUGEPAGE);
    return static_cast<T*>(memory);
  }

  void deallocate(T* memory, size_t) { std::free(memory); }

  template <typename U>
  bool operator==(const BigArrayAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr size_t kHugePage = 2 << 20;
  static size_t RoundUp(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
  }
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_BIG_ARRAY_ALLOCATOR_H_
