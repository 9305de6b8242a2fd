// SPDX-License-Identifier: MIT
// A draw handed round on one screen, without a display: who may look and
// what they see.
#include "organiser/hand_round.h"

#include <gtest/gtest.h>

#include <map>

#include "testing/test_util.h"

namespace frostle {
namespace {

// Each giver's receivers in drawn, of the lines positions (all when empty).
std::map<std::string, std::vector<std::string>> ReceiversIn(
    const DrawnParty& drawn, const std::vector<int32_t>& positions = {}) {
  std::map<std::string, std::vector<std::string>> receivers;
  int32_t i = 0;
  for (NameRef sender : drawn.senders) {
    const int32_t position = i++;
    if (!positions.empty() && !std::ranges::count(positions, position)) {
      continue;
    }
    receivers[std::string(drawn.senders.Name(sender))].emplace_back(
        drawn.senders.Name(drawn.receivers[position]));
  }
  return receivers;
}

// What each giver of round sees, looking for the first time.
std::map<std::string, std::vector<std::string>> LookAll(HandRound& round) {
  std::map<std::string, std::vector<std::string>> seen;
  for (size_t giver = 0; giver < round.size(); ++giver) {
    seen[round.Giver(giver)] = round.Look(giver).value();
  }
  return seen;
}

TEST(HandRoundTest, ShowsEachGiverTheirReceiversOnce) {
  const Party party{
      {"Anna", ""}, {"Bert", ""}, {"Anna", ""}, {"Cora", ""}, {"Dora", ""}};
  std::string error;
  const auto drawn = DrawParty(party, {}, Seed::Number(7), &error);
  ASSERT_NE(drawn, nullptr) << error;
  HandRound round(*drawn);
  // A name on two lines is one giver with two receivers.
  ASSERT_EQ(round.size(), 4u);
  EXPECT_EQ(round.Giver(0), "Anna");
  EXPECT_EQ(round.Giver(1), "Bert");
  EXPECT_EQ(round.Giver(2), "Cora");
  EXPECT_EQ(round.Giver(3), "Dora");
  EXPECT_EQ(round.Told(), "");
  EXPECT_FALSE(round.Looked(1));
  const auto bert = round.Look(1);
  ASSERT_TRUE(bert.has_value());
  EXPECT_EQ(*bert, ReceiversIn(*drawn).at("Bert"));
  EXPECT_TRUE(round.Looked(1));
  EXPECT_EQ(round.Told(), "1 of 4 givers has seen whom they give to.");
  // Nobody looks twice, unless let.
  EXPECT_EQ(round.Look(1), std::nullopt);
  EXPECT_EQ(round.LookedCount(), 1u);
  round.LetLookAgain(1);
  EXPECT_FALSE(round.Looked(1));
  EXPECT_EQ(round.LookedCount(), 0u);
  const auto seen = LookAll(round);
  EXPECT_EQ(seen, ReceiversIn(*drawn));
  EXPECT_EQ(seen.at("Anna").size(), 2u);
  EXPECT_EQ(round.Told(), "4 of 4 givers have seen whom they give to.");
}

TEST(HandRoundTest, OfAnUpdateHandsRoundOnlyTheNewSlips) {
  const TempDir dir;
  WriteFileBytes(dir / "earlier.txt",
                 "Sender\tReceiver\nAnna\tBert\nBert\tCora\nCora\tDora\n"
                 "Dora\tAnna\n");
  const Party party{
      {"Anna", ""}, {"Bert", ""}, {"Cora", ""}, {"Dora", ""}, {"Erik", ""}};
  std::string error;
  const auto drawn =
      UpdateParty(party, {}, dir / "earlier.txt", Seed::Number(3), &error);
  ASSERT_NE(drawn, nullptr) << error;
  ASSERT_EQ(drawn->changed.size(), 2u);  // the newcomer and their giver
  HandRound round(*drawn);
  EXPECT_EQ(round.size(), 2u);
  EXPECT_EQ(LookAll(round), ReceiversIn(*drawn, drawn->changed));
}

}  // namespace
}  // namespace frostle
