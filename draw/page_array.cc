// SPDX-License-Identifier: MIT
#include "draw/page_array.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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
  if (bytes >= kHugePage) AskForHugePages(pages, bytes);
  return pages;
}

void AskForHugePages(void* bytes, size_t size) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (uintptr_t(bytes) + page - 1) / page * page;
  const uintptr_t end = (uintptr_t(bytes) + size) / page * page;
  if (begin < end) {
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
}

void UnmapPages(void* pages, size_t bytes) { munmap(pages, bytes); }

}  // namespace frostle
