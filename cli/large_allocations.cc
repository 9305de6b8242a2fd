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

// Every form but the aligned ones takes its memory from malloc and gives it
// back to free; the aligned ones are the standard library's own, in pairs.
void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t bytes, const std::nothrow_t& nothrow) noexcept {
  return operator new(bytes, nothrow);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
