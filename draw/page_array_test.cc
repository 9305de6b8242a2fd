// SPDX-License-Identifier: MIT
#include "draw/page_array.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace frostle
