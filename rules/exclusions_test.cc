// SPDX-License-Identifier: MIT
#include "rules/exclusions.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace frostle
