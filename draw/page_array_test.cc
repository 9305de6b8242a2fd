// SPDX-License-Identifier: MIT
#include "draw/page_array.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

namespace frostle {
namespace {

TEST(PageArrayTest, GrowsKeepingItsContentsWithinTwiceWhatItHolds) {
  PageArray<uint64_t> array;
  EXPECT_EQ(array.MappedBytes(), 0u);
  for (uint64_t i = 0; i < 3'000'000; ++i) {
    array.push_back(i * 7);
    // Address space stays within twice the contents, or the first chunk.
    ASSERT_LE(array.MappedBytes(),
              std::max<size_t>(2 * array.size() * sizeof(uint64_t), 16384))
        << i;
  }
  for (uint64_t i = 0; i < array.size(); i += 999) ASSERT_EQ(array[i], i * 7);

  PageArray<uint64_t> moved = std::move(array);
  EXPECT_EQ(moved.size(), 3'000'000u);
  EXPECT_EQ(moved[2'999'999], 2'999'999u * 7);
  EXPECT_EQ(array.MappedBytes(), 0u);
}

TEST(PageArrayTest, MakesRoomThatReadsAsZero) {
  PageArray<char> text;
  text.MakeRoom(100'000);
  EXPECT_GE(text.MappedBytes(), 100'000u);
  EXPECT_EQ(text.size(), 0u);
  text.Resize(100'000);
  for (size_t i = 0; i < text.size(); i += 4096) ASSERT_EQ(text[i], 0);
}

TEST(PageArrayTest, HoldsElementsLargerThanItsFirstChunk) {
  struct Big {
    char bytes[40000];
  };
  PageArray<Big> array;
  Big big{};
  for (int i = 0; i < 5; ++i) {
    big.bytes[0] = static_cast<char>('a' + i);
    big.bytes[sizeof big.bytes - 1] = static_cast<char>('A' + i);
    array.push_back(big);
  }
  ASSERT_EQ(array.size(), 5u);
  EXPECT_LE(array.MappedBytes(), 2 * 5 * sizeof(Big));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(array[i].bytes[0], 'a' + i);
    EXPECT_EQ(array[i].bytes[sizeof big.bytes - 1], 'A' + i);
  }
}

// AddressSanitizer reserves terabytes of shadow memory at start-up, so no
// address-space limit can be set below what it already holds.
#if defined(__SANITIZE_ADDRESS__)
#define FROSTLE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FROSTLE_ADDRESS_SANITIZER 1
#endif
#endif

// Limits the address space of this process to what it uses now and bytes.
void LimitAddressSpaceTo(size_t bytes) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  const rlim_t limit = pages * ::sysconf(_SC_PAGESIZE) + bytes;
  const struct rlimit rlimit = {limit, limit};
  if (::setrlimit(RLIMIT_AS, &rlimit) != 0) std::_Exit(2);
}

// Prints what MapPages did for a fresh mapping and for growing one, in a
// process with 16 MiB of address space to spare.
[[noreturn]] void MapPastTheLimit() {
  LimitAddressSpaceTo(16 << 20);
  for (const bool grow : {false, true}) {
    try {
      void* pages = grow ? MapPages(MapPages(nullptr, 0, 4096), 4096, 1 << 30)
                         : MapPages(nullptr, 0, 1 << 30);
      std::fprintf(stderr, "mapped at %p\n", pages);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s: bad_alloc\n", grow ? "grow" : "map");
    }
  }
  std::_Exit(0);
}

TEST(MapPagesDeathTest, ThrowsBadAllocWhenTheAddressSpaceRunsOut) {
#ifdef FROSTLE_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  EXPECT_EXIT(MapPastTheLimit(), ::testing::ExitedWithCode(0),
              "^map: bad_alloc\ngrow: bad_alloc\n$");
}

}  // namespace
}  // namespace frostle
