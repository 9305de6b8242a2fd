// SPDX-License-Identifier: MIT
#include "pairing/fair_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "draw/random_source.h"
#include "pairing/matching.h"
#include "testing/party_test_util.h"

namespace frostle {
namespace {

// Draws of a small, tight party each way a part is drawn.
struct FairCase {
  const char* way;
  PartyShape party;
  ChoiceLimits limits;
};

std::ostream& operator<<(std::ostream& out, const FairCase& c) {
  return out << c.party.what << ' ' << c.way;
}

class FairTest : public ::testing::TestWithParam<FairCase> {};

// Every pairing that keeps the exclusions is listed; each draw, with a
// seed of its own, as frostle-draw draws once its passes give out, must
// be one of them, and none may come up more than 1.25 times or less than
// 0.8 times as often as the mean.
TEST_P(FairTest, DrawsEveryPairingAboutEquallyOften) {
  const FairCase& c = GetParam();
  std::map<Names, int> drawn;
  EachPairing(c.party, [&](const Names& receivers) {
    drawn[receivers] = 0;
    return true;
  });
  ASSERT_GE(drawn.size(), 2u);
  ASSERT_LE(drawn.size(), 200u);
  const int draws = 300 * static_cast<int>(drawn.size());
  Tables tables(c.party);
  for (int seed = 1; seed <= draws; ++seed) {
    PairingLimits limits;
    limits.choice = c.limits;
    Pairing pairing(tables.exclusions(), tables.budget(), limits);
    ASSERT_EQ(pairing.Decide().kind, Verdict::Kind::kPossible);
    SeedRandomSource(seed);
    const auto found = drawn.find(tables.Find(pairing));
    ASSERT_NE(found, drawn.end()) << "a pairing that breaks the exclusions";
    ++found->second;
  }
  const double mean = double(draws) / drawn.size();
  for (const auto& [receivers, count] : drawn) {
    EXPECT_LE(count, 1.25 * mean) << ::testing::PrintToString(receivers);
    EXPECT_GE(count, 0.8 * mean) << ::testing::PrintToString(receivers);
  }
}

const ChoiceLimits kListed{};
const ChoiceLimits kWalked{.most_listed = 0,
                           .walk = ChoiceLimits::Walk::kGraph};
const ChoiceLimits kDense{.most_listed = 0, .walk = ChoiceLimits::Walk::kLines};

// The small tight party named what.
PartyShape Named(const std::string& what) {
  for (PartyShape& party : SmallTightParties()) {
    if (party.what == what) return party;
  }
  return {what, {}, {}, false};
}

INSTANTIATE_TEST_SUITE_P(
    Parties, FairTest,
    ::testing::Values(FairCase{"listed", Named("circle_with_chords"), kListed},
                      FairCase{"walked", Named("circle_with_chords"), kWalked},
                      FairCase{"dense", Named("circle_with_chords"), kDense},
                      FairCase{"listed", Named("one_on_or_two_on"), kListed},
                      FairCase{"walked", Named("one_on_or_two_on"), kWalked},
                      FairCase{"walked", Named("a_name_on_two_lines"), kWalked},
                      FairCase{"dense", Named("a_name_on_two_lines"), kDense},
                      FairCase{"walked", Named("four_free"), kWalked},
                      FairCase{"dense", Named("four_free"), kDense},
                      FairCase{"dense", Named("five_around"), kDense},
                      FairCase{"walked", Named("3_triangles_in_a_string"),
                               kWalked},
                      FairCase{"walked", Named("two_triangles"), kWalked}),
    [](const auto& info) {
      return info.param.party.what + "_" + info.param.way;
    });

// The receivers of draws of party with seeds 1 to draws, drawn as limits
// say once the passes give out.
std::vector<Names> Draws(const PartyShape& party, ChoiceLimits limits,
                         int draws) {
  Tables tables(party);
  std::vector<Names> drawn;
  for (int seed = 1; seed <= draws; ++seed) {
    PairingLimits pairing_limits;
    pairing_limits.choice = limits;
    Pairing pairing(tables.exclusions(), tables.budget(), pairing_limits);
    EXPECT_EQ(pairing.Decide().kind, Verdict::Kind::kPossible);
    SeedRandomSource(seed);
    drawn.push_back(tables.Find(pairing));
    EXPECT_TRUE(Keeps(party, drawn.back()));
  }
  return drawn;
}

// In a circle where each may give only to a neighbour, everyone gives
// the same way round: with --no-mutual both ways are the only pairings,
// and they must come up about equally often, however large the circle
// (they are listed).
TEST(CircleTest, GoesBothWaysAboutEquallyOften) {
  for (int people : {40, 64, 200}) {
    for (const ChoiceLimits& limits : {kListed}) {
      const PartyShape party = Circle(people, /*no_mutual=*/true);
      SCOPED_TRACE(people);
      int forwards = 0;
      for (const Names& receivers : Draws(party, limits, 200)) {
        forwards += receivers[0] == party.names[1];
      }
      // Binomial(200, 1/2): 100 +- 7; 50 is seven deviations away.
      EXPECT_GT(forwards, 50);
      EXPECT_LT(forwards, 150);
    }
  }
}

// How far round the circle of names the givers of receivers pass their
// gifts, in all: a multiple of the names, which moves between pairings
// only by a cycle that goes all the way round.
int Winding(const PartyShape& party, const Names& receivers) {
  const int size = static_cast<int>(party.names.size());
  int total = 0;
  for (int giver = 0; giver < size; ++giver) {
    const int receiver = static_cast<int>(
        std::find(party.names.begin(), party.names.end(), receivers[giver]) -
        party.names.begin());
    total += (receiver - giver + size) % size;
  }
  return total / size;
}

// Where each may give to the k next names only, pairings differ in how
// far round they pass gifts, and only changes along long cycles move
// between those: the draws must differ from seed to seed, and reach
// several windings.
TEST(BandTest, DrawsDifferFromSeedToSeedAndWindAroundDifferently) {
  for (const auto& [people, next] : {std::pair{60, 4}, std::pair{200, 12}}) {
    SCOPED_TRACE(people);
    std::vector<std::pair<int, int>> ties;
    for (int person = 0; person < people; ++person) {
      for (int step = 1; step <= next; ++step) {
        ties.push_back({person, (person + step) % people});
      }
    }
    const PartyShape party = Tied("band", people, ties, false, false);
    const std::vector<Names> drawn = Draws(party, {}, 40);
    std::set<Names> different(drawn.begin(), drawn.end());
    EXPECT_EQ(different.size(), drawn.size());
    std::set<int> windings;
    for (const Names& receivers : drawn) {
      windings.insert(Winding(party, receivers));
    }
    EXPECT_GE(windings.size(), 2u);
  }
}

}  // namespace
}  // namespace frostle
