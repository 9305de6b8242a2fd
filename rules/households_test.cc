// SPDX-License-Identifier: MIT
#include "rules/households.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frostle {
namespace {

// Commas part the labels, blanks around them go and empty ones are dropped, so " , " gives no
// labels.
TEST(HouseholdsTest, SplitsHouseholdCells) {
  EXPECT_EQ(HouseholdLabels(" Smith ,, Jones,"),
            (std::vector<std::string>{"Smith", "Jones"}));
  EXPECT_EQ(HouseholdLabels(" , "), std::vector<std::string>{});
}

}  // namespace
}  // namespace frostle
