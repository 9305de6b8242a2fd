// SPDX-License-Identifier: MIT
#include "draw/page_array.h"

#include <sys/mman.h>

#include <new>

namespace frostle {
namespace {

// Transparent huge pages are 2 MiB: a mapping that big gets them, for fewer
// page faults and fewer TLB misses on the draw's random accesses.
constexpr size_t kHugePage = 2 << 20;

}  // namespace

void* MapPages(void* old, size_t old_bytes, size_t bytes) {
  void* pages = old ? mremap(old, old_bytes, bytes, MREMAP_MAYMOVE)
                    : mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  if (bytes >= kHugePage) madvise(pages, bytes, MADV_HUGEPAGE);
  return pages;
}

void UnmapPages(void* pages, size_t bytes) { munmap(pages, bytes); }

}  // namespace frostle
