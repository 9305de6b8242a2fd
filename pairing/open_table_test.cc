// SPDX-License-Identifier: MIT
#include "people/open_table.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <random>

#include "pairing/matching.h"
#include "testing/fault_env.h"

namespace frostle {
namespace {

// Counts of pairs drawn, added to and taken from at random, say what a
// std::map of the same counts says, also where many pairs share a home
// and leave holes in each other's runs.
TEST(PairCountsTest, CountsAsAMapDoesThroughAddsAndRemovals) {
  for (const int32_t people : {3, 40, 5000}) {
    SCOPED_TRACE(people);
    MemoryBudget budget(0);
    constexpr size_t kMostPairs = 600;
    PairCounts counts(kMostPairs, budget);
    std::map<std::pair<int32_t, int32_t>, int32_t> expected;
    std::mt19937 random(people);
    for (int step = 0; step < 20000; ++step) {
      const int32_t giver = random() % people, receiver = random() % people;
      int32_t& count = expected[{giver, receiver}];
      if (count > 0 && random() % 2 == 0) {
        counts.Add(giver, receiver, -1);
        --count;
      } else if (expected.size() <= kMostPairs) {
        counts.Add(giver, receiver, 1);
        ++count;
      }
      if (count == 0) expected.erase({giver, receiver});
      if (step % 97 == 0) {
        for (const auto& [pair, many] : expected) {
          ASSERT_EQ(counts.Get(pair.first, pair.second), many)
              << pair.first << '>' << pair.second << " at step " << step;
        }
      }
    }
    for (int32_t giver = 0; giver < std::min(people, 40); ++giver) {
      for (int32_t receiver = 0; receiver < std::min(people, 40); ++receiver) {
        const auto found = expected.find({giver, receiver});
        EXPECT_EQ(counts.Get(giver, receiver),
                  found == expected.end() ? 0 : found->second)
            << giver << '>' << receiver;
      }
    }
  }
}

// A table is charged before it is made, small or in pages of its own, and
// gives its bytes back when it goes.
TEST(OpenTableTest, ChargesTheBudgetForAsLongAsItLives) {
  for (const size_t slots : {size_t{100}, size_t{1} << 20}) {
    SCOPED_TRACE(slots);
    const size_t bytes = OpenTable<uint64_t>::BytesFor(slots);
    EXPECT_GE(bytes, slots * sizeof(uint64_t));
    FaultEnv env;
    env.LimitMemory(bytes);
    ScopedEnv scoped(env);
    MemoryBudget budget(0);
    {
      const Charged other(budget, 1);
      EXPECT_THROW(OpenTable<uint64_t>(slots, budget), std::bad_alloc);
    }
    {
      OpenTable<uint64_t> table(slots, budget);
      EXPECT_EQ(table.Home(12345), 0u);  // empty at first
      EXPECT_THROW(Charged(budget, 1), std::bad_alloc);
    }
    const Charged all(budget, bytes);  // all of it is left again
  }
}

}  // namespace
}  // namespace frostle
