// SPDX-License-Identifier: MIT
#include "rules/exclusions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "draw/name_lists.h"
#include "people/memory_budget.h"
#include "people/people.h"

namespace frostle {
namespace {

struct ShutCase {
  const char* what;
  int people;
  std::vector<std::pair<int, int>> avoided;
  std::vector<std::vector<int>> households;
};

class ShutTest : public ::testing::TestWithParam<ShutCase> {};

// Shut must never leave Clear a receiver that the giver may not give to.
TEST_P(ShutTest, LeavesNoExcludedReceiverClear) {
  const ShutCase& shape = GetParam();
  SenderList senders;
  for (int k = 0; k < shape.people; ++k)
    senders.Append("P" + std::to_string(k));
  MemoryBudget budget(0);
  const People people(senders, budget);
  Exclusions exclusions(people, false, budget);
  for (const auto& [giver, receiver] : shape.avoided) {
    exclusions.AddAvoided(giver, receiver);
  }
  for (const std::vector<int>& members : shape.households) {
    exclusions.AddHousehold(members);
  }
  exclusions.Seal();
  int clear = 0;
  for (int giver = 0; giver < shape.people; ++giver) {
    const uint64_t shut = exclusions.Shut(giver);
    for (int receiver = 0; receiver < shape.people; ++receiver) {
      if (!Exclusions::Clear(shut, receiver)) continue;
      ++clear;
      EXPECT_TRUE(exclusions.Allowed(giver, receiver))
          << giver << " to " << receiver;
    }
  }
  // Most of the allowed pairs are told by the word alone.
  EXPECT_GT(clear, shape.people * shape.people / 2);
}

std::vector<std::pair<int, int>> EachToNext(int people, int steps) {
  std::vector<std::pair<int, int>> pairs;
  for (int giver = 0; giver < people; ++giver) {
    for (int step = 1; step <= steps; ++step) {
      pairs.push_back({giver, (giver + step) % people});
    }
  }
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShutTest,
    ::testing::Values(ShutCase{"none", 300, {}, {}},
                      ShutCase{"avoided", 300, EachToNext(300, 4), {}},
                      ShutCase{"households",
                               300,
                               EachToNext(300, 1),
                               {{1, 2, 3}, {3, 40, 299}, {7, 8}}}),
    [](const auto& info) { return std::string(info.param.what); });

// The pairs, added in any order and more than once, come out in order,
// each once, and Avoided finds each of them and no other.
TEST(ExclusionsTest, SealsThePairsInOrderEachOnce) {
  SenderList senders;
  for (const char* name : {"A", "B", "C", "D", "E"}) senders.Append(name);
  MemoryBudget budget(0);
  const People people(senders, budget);
  Exclusions exclusions(people, false, budget);
  const std::vector<std::pair<int, int>> added = {
      {3, 1}, {0, 4}, {3, 0}, {0, 2}, {3, 1}, {4, 3}, {0, 4}, {1, 0}, {0, 1}};
  for (const auto& [giver, receiver] : added) {
    exclusions.AddAvoided(giver, receiver);
  }
  exclusions.Seal();
  const std::vector<uint64_t> expected = {
      PairOf(0, 1), PairOf(0, 2), PairOf(0, 4), PairOf(1, 0),
      PairOf(3, 0), PairOf(3, 1), PairOf(4, 3)};
  EXPECT_EQ(std::vector<uint64_t>(exclusions.pairs().begin(),
                                  exclusions.pairs().end()),
            expected);
  for (int giver = 0; giver < 5; ++giver) {
    for (int receiver = 0; receiver < 5; ++receiver) {
      EXPECT_EQ(exclusions.Avoided(giver, receiver),
                std::count(expected.begin(), expected.end(),
                           PairOf(giver, receiver)) == 1)
          << giver << " to " << receiver;
    }
  }
}

// Givers of few pairs, of more than are looked through one by one, and of
// so many that they get a row of bits: their pairs, added in a scrambled
// order and some twice, come out in order, each once, and Avoided tells
// each receiver of theirs rightly.
TEST(ExclusionsTest, TellsTheAvoidedOfFewAndOfManyAlike) {
  constexpr int kPeople = 1000;
  const std::vector<std::pair<int, int>> givers = {
      {0, 3}, {1, 12}, {2, 500}, {kPeople - 1, kPeople - 1}};
  SenderList senders;
  for (int k = 0; k < kPeople; ++k) senders.Append("P" + std::to_string(k));
  MemoryBudget budget(0);
  const People people(senders, budget);
  Exclusions exclusions(people, false, budget);
  std::set<uint64_t> expected;
  for (const auto& [giver, count] : givers) {
    // Every seventh person from the giver on, wrapping around.
    for (int k = 1; k <= count; ++k) {
      const int receiver = (giver + 7 * k) % kPeople;
      if (receiver == giver) continue;
      exclusions.AddAvoided(giver, receiver);
      if (k % 3 == 0) exclusions.AddAvoided(giver, receiver);
      expected.insert(PairOf(giver, receiver));
    }
  }
  exclusions.Seal();
  EXPECT_EQ(std::vector<uint64_t>(exclusions.pairs().begin(),
                                  exclusions.pairs().end()),
            std::vector<uint64_t>(expected.begin(), expected.end()));
  for (const auto& [giver, count] : givers) {
    for (int receiver = 0; receiver < kPeople; ++receiver) {
      ASSERT_EQ(exclusions.Avoided(giver, receiver),
                expected.contains(PairOf(giver, receiver)))
          << giver << " to " << receiver << " of " << count;
    }
  }
}

}  // namespace
}  // namespace frostle
