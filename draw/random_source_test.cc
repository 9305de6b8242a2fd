// SPDX-License-Identifier: MIT
#include "draw/random_source.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace frostle {
namespace {

TEST(RandomSourceTest, IsTheReferenceMersenneTwister) {
  SeedRandomSource(5489);
  RandomSource().discard(9999);
  EXPECT_EQ(RandomSource()(), 4123659995u);
  for (uint32_t seed : {0u, 1u, 4294967295u}) {
    SeedRandomSource(seed);
    std::mt19937 reference(seed);
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(RandomSource()(), reference()) << seed << " output " << i;
    }
  }
}

TEST(RandomBelowTest, ScalesEachOutputByMultiplyingNotByModulo) {
  SeedRandomSource(1);
  std::vector<int32_t> drawn;
  for (int i = 0; i < 5; ++i) drawn.push_back(RandomBelow(5));
  EXPECT_EQ(drawn, (std::vector<int32_t>{2, 4, 3, 4, 0}));

  SeedRandomSource(1);
  std::mt19937 reference(1);
  for (int32_t n : {1, 2, 7, 1000, 2147483647}) {
    const uint64_t y = reference();
    EXPECT_EQ(RandomBelow(n), static_cast<int32_t>((y * n) >> 32)) << n;
  }
}

TEST(SeedFromClockTest, SeedsWithTheWallClockInWholeSeconds) {
  const std::time_t before = std::time(nullptr);
  SeedFromClock();
  const std::time_t after = std::time(nullptr);
  const uint32_t first = RandomSource()();
  EXPECT_TRUE(first == std::mt19937(static_cast<uint32_t>(before))() ||
              first == std::mt19937(static_cast<uint32_t>(after))());
}

}  // namespace
}  // namespace frostle
