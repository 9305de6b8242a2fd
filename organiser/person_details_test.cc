// SPDX-License-Identifier: MIT
// What the draw does not look at: e-mail addresses, wishes and budgets.
#include "organiser/person_details.h"

#include <gtest/gtest.h>

namespace frostle {
namespace {

// Pins down four helpers around the details that a draw ignores. One tells addresses from other
// text, another turns bad addresses into warnings tied to their rows, and the last two compare
// parties as the draw sees them and look up a person's wishes. Each test builds its parties in
// memory.
TEST(PersonDetailsTest, TellsAddressesFromWhatIsNone) {
  const struct {
    const char* address;
    bool looks;
  } cases[] = {
      {"ann@example.org", true},     {"a.b+c@mail.example.co", true},
      {"ann(at)example.org", false}, {"ann@example", false},
      {"@example.org", false},       {"ann@@example.org", false},
      {"ann@.org", false},           {"ann@example.", false},
      {"ann @example.org", false},   {"ann@example.org;", false},
      {"ann@exa\tmple.org", false},  {"ann@b@example.org", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LooksLikeAnAddress(c.address), c.looks) << c.address;
  }
}

TEST(PersonDetailsTest, WarnsOnTheRowsOfAddressesThatAreNone) {
  const Party party{{.name = "Ann", .email = "ann@example.org"},
                    {.name = "Bo", .email = "bo at home"},
                    {.name = "Cy"},
                    {.name = "Di", .email = "di@"}};
  // Rows count from 0. Ann's address is fine and Cy has none, which is no problem, so only rows 1
  // and 3 are reported.
  const std::vector<RowProblem> problems = AddressProblems(party);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rows, std::vector<size_t>{1});
  EXPECT_EQ(problems[0].text,
            "\"bo at home\" does not look like an e-mail address");
  EXPECT_EQ(problems[1].rows, std::vector<size_t>{3});
}

TEST(PersonDetailsTest, DetailsChangeNoDraw) {
  const Party party{{.name = "Ann", .household = "Lee"}, {.name = "Bo"}};
  Party detailed = party;
  detailed[1].wishes = "tea";
  detailed[0].budget = "20";
  EXPECT_TRUE(SameDraw(party, detailed));
  Party moved = party;
  moved[1].household = "Lee";
  EXPECT_FALSE(SameDraw(party, moved));
  // Without Bo, moved equals the first row of party, so only the difference in length can tell the
  // two apart here.
  moved.pop_back();
  EXPECT_FALSE(SameDraw(party, moved));
  EXPECT_EQ(WishesOf(detailed, "Bo"), "tea");
  EXPECT_EQ(WishesOf(detailed, "Ann"), "");
}

}  // namespace
}  // namespace frostle
