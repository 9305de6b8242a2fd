// SPDX-License-Identifier: MIT
// The household labels of a party's rows, from the lines of its
// households file.
#include "organiser/household_labels.h"

#include <gtest/gtest.h>

#include "testing/test_util.h"

namespace frostle {
namespace {

// Writes small households files in a temporary folder, runs LabelByLines on them and compares the
// whole party, so rows that must stay as they were are checked too.
TEST(HouseholdLabelsTest, LabelsEveryRowOfANameOnALine) {
  TempDir dir;
  WriteFileBytes(dir / "households.txt",
                 "Anna\t Bert\n\nAnna\t\tCora\t\nZed\tBert\n");
  Party party{
      {"Anna", ""}, {"Bert", ""}, {"Anna", "Old"}, {"Cora", ""}, {"Dora", ""}};
  // Three labels fit because the blank line takes none. Zed has no row and is passed over, and
  // Bert, on two lines labelled "Smith", gets it once.
  ASSERT_TRUE(
      LabelByLines(dir / "households.txt", {"Smith", "Jones", "Smith"}, party));
  EXPECT_EQ(party, (Party{{"Anna", "Smith, Jones"},
                          {"Bert", "Smith"},
                          {"Anna", "Old, Smith, Jones"},
                          {"Cora", "Jones"},
                          {"Dora", ""}}));
}

TEST(HouseholdLabelsTest, LabelsNobodyWhenTheLabelsAreNotOneALine) {
  TempDir dir;
  WriteFileBytes(dir / "households.txt", "Anna\tBert\nCora\tDora\n");
  const Party before{{"Anna", ""}, {"Bert", ""}, {"Cora", ""}, {"Dora", ""}};
  for (const std::vector<std::string>& labels :
       {std::vector<std::string>{"Smith"},
        std::vector<std::string>{"Smith", "Jones", "Brown"}}) {
    // A fresh copy for each case, one label too few and one too many, so neither can hide what the
    // other changed.
    Party party = before;
    EXPECT_FALSE(LabelByLines(dir / "households.txt", labels, party));
    EXPECT_EQ(party, before);
  }
}

}  // namespace
}  // namespace frostle
