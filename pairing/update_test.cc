// SPDX-License-Identifier: MIT
// UpdateDraw as the organiser's window calls it, on a party in memory.
#include "pairing/update.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "draw/random_source.h"

namespace frostle {
namespace {

using Names = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A party in memory, with --no-mutual or not, and its earlier draw.
class Party {
 public:
  Party(const Names& names, const Pairs& earlier, bool no_mutual) : budget_(0) {
    // Built in the order they depend on each other: all names first, then People from the names,
    // then Exclusions from People. They are sealed here because UpdateDraw() takes sealed
    // exclusions.
    for (const std::string& name : names) senders_.Append(name);
    people_.emplace(senders_, budget_);
    exclusions_.emplace(*people_, no_mutual, budget_);
    exclusions_->Seal();
    for (const auto& [giver, receiver] : earlier) {
      earlier_.givers.Append(giver);
      earlier_.receivers.Append(receiver);
    }
  }

  UpdatedDraw Update(int64_t most_steps = kMostUpdateSteps) {
    // Seeding on each call makes the outcome independent of which tests or updates ran before.
    SeedRandomSource(1);
    return UpdateDraw(*exclusions_, earlier_, budget_, most_steps);
  }

 private:
  MemoryBudget budget_;
  SenderList senders_;
  std::optional<People> people_;
  std::optional<Exclusions> exclusions_;
  EarlierDraw earlier_;
};

// Position i gives to position (i + 1) % 5, which the checks on Finn below rely on.
const Pairs kRing = {{"Anna", "Bert"},
                     {"Bert", "Cora"},
                     {"Cora", "Dirk"},
                     {"Dirk", "Emma"},
                     {"Emma", "Anna"}};

TEST(UpdateDrawTest, GivesTheNewReceiversAndWhoseChanged) {
  // Cora leaves: Bert gives to Dirk.
  UpdatedDraw gone =
      Party({"Anna", "Bert", "Dirk", "Emma"}, kRing, false).Update();
  EXPECT_EQ(gone.end, UpdateEnd::kUpdated);
  // Without Cora the positions are Anna 0, Bert 1, Dirk 2, Emma 3. Dirk and Emma moved up a place
  // but keep their receivers by name, so only Bert, at 1, counts as changed.
  EXPECT_EQ(gone.receiver_of, (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_EQ(gone.changed, (std::vector<int32_t>{1}));
  EXPECT_EQ(gone.newcomers, 0);
  // Finn joins: one giver from before gives to Finn, Finn to their
  // receiver.
  UpdatedDraw joined =
      Party({"Anna", "Bert", "Cora", "Dirk", "Emma", "Finn"}, kRing, false)
          .Update();
  EXPECT_EQ(joined.end, UpdateEnd::kUpdated);
  // An ASSERT, since the lines after it index into changed.
  ASSERT_EQ(joined.changed.size(), 2u);
  const int32_t giver = joined.changed[0];
  EXPECT_EQ(joined.changed[1], 5);
  EXPECT_EQ(joined.newcomers, 1);
  EXPECT_EQ(joined.receiver_of[giver], 5);
  // The random choice decides who gives to Finn, so the check follows from that giver. If it is
  // Emma at 4, Finn must give to (4 + 1) % 5 = 0, Anna.
  EXPECT_EQ(joined.receiver_of[5], (giver + 1) % 5);
}

TEST(UpdateDrawTest, GivesUpWithinItsStepsAndSaysHowManyWouldChange) {
  Party party({"Anna", "Bert", "Cora", "Dirk", "Emma", "Finn"}, kRing, false);
  const UpdatedDraw cut_short = party.Update(1);
  EXPECT_EQ(cut_short.end, UpdateEnd::kTooManyChanges);
  // Finn is wholly new and has one line, so one giver from before must change and the search
  // starts at a bound of 1.
  EXPECT_EQ(cut_short.why_not, "it would change at least 1 giver");
  // The same party then updates in full, so an update cut short must leave nothing behind that
  // spoils the next.
  EXPECT_EQ(party.Update().end, UpdateEnd::kUpdated);
}

TEST(UpdateDrawTest, SaysWhyNoPairingKeepsTheRules) {
  const UpdatedDraw update =
      Party({"Anna", "Bert"}, {{"Anna", "Bert"}, {"Bert", "Anna"}}, true)
          .Update();
  // With two people, the one way not to give to each other is to give to oneself, so no pairing is
  // left.
  EXPECT_EQ(update.end, UpdateEnd::kNoPairing);
  EXPECT_EQ(update.why_not,
            "\"Anna\" and \"Bert\" could only give to each other "
            "(--no-mutual)");
}

// Who needs a new slip: the givers at the positions changed, each line
// its own giver, quoted as every name is, the first ten of them.
TEST(NewReceiversTest, NamesTheGiversWithANewReceiver) {
  Names party = {"Anna", "Bert", "Cora", "Anna", "Tab\there", "Say \"hi\""};
  // P1 to P12 take positions 6 to 17, after the six names above.
  for (int k = 1; k <= 12; ++k) party.push_back("P" + std::to_string(k));
  SenderList senders;
  for (const std::string& name : party) senders.Append(name);
  const struct {
    std::vector<int32_t> changed;
    int32_t newcomers;
    std::string said;
  } cases[] = {
      {{}, 0, "0 givers have a new receiver."},
      {{1}, 0, "1 giver has a new receiver: \"Bert\"."},
      {{0, 3},
       1,
       "2 givers have a new receiver, 1 of them a newcomer: \"Anna\", "
       "\"Anna\"."},
      {{2, 4, 5},
       2,
       "3 givers have a new receiver, 2 of them newcomers: \"Cora\", "
       "\"Tab\\there\", \"Say \\\"hi\\\"\"."},
      {{6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       0,
       "10 givers have a new receiver: \"P1\", \"P2\", \"P3\", \"P4\", "
       "\"P5\", \"P6\", \"P7\", \"P8\", \"P9\", \"P10\"."},
      {{0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17},
       0,
       "12 givers have a new receiver: \"Anna\", \"P1\", \"P2\", \"P3\", "
       "\"P4\", \"P5\", \"P6\", \"P7\", \"P8\", \"P9\" and 2 more."},
  };
  // Ten changed givers are all named with nothing after them; twelve give ten names and "2 more".
  // One newcomer and several are worded differently, so both are tried.
  for (const auto& c : cases) {
    EXPECT_EQ(NewReceivers(senders, c.changed, c.newcomers), c.said);
  }
}

}  // namespace
}  // namespace frostle
