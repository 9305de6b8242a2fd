// SPDX-License-Identifier: MIT
#include "cli/large_allocations.h"

#include <cstdlib>
#include <new>

#include "draw/page_array.h"

namespace {

// A large allocation takes whole huge pages, which need their alignment.
constexpr size_t kHugePage = size_t{2} << 20;

void* Allocate(size_t bytes) {
  void* memory = nullptr;
  if (bytes >= frostle::kLargeAllocation) {
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    memory = std::aligned_alloc(kHugePage, whole);
    if (memory != nullptr) frostle::AskForHugePages(memory, whole);
  } else {
    memory = std::malloc(bytes == 0 ? 1 : bytes);
  }
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

// The sized, aligned and nothrow forms of the standard library call these,
// or malloc and free directly.
void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
