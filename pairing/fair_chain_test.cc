// SPDX-License-Identifier: MIT
#include "pairing/fair_chain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "draw/random_source.h"

namespace frostle {
namespace {

// A move that makes k more pairs giving back is kept with chance
// 1/odds^k, one that makes none always: over many tries each rate lies
// within five standard deviations of its chance.
TEST(KeepsMoveTest, KeepsAMoveWithItsWeight) {
  struct Case {
    int64_t more;
    int32_t odds;
    double chance;
  };
  const Case cases[] = {{-2, 4, 1},      {0, 4, 1},          {1, 4, 0.25},
                        {2, 4, 0.0625},  {1, 1000, 0.001},   {16, 4, 0},
                        {1, 2, 0.5}};
  SeedRandomSource(3);
  constexpr int kTries = 100'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.more << " more, odds " << c.odds);
    int kept = 0;
    for (int k = 0; k < kTries; ++k) kept += KeepsMove(c.more, c.odds);
    const double deviation = std::sqrt(kTries * c.chance * (1 - c.chance));
    EXPECT_NEAR(kept, kTries * c.chance, 5 * deviation + 0.5);
  }
}

}  // namespace
}  // namespace frostle
