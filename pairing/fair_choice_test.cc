// SPDX-License-Identifier: MIT
#include "pairing/fair_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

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

// A walk that runs out of the search's budget draws nothing: the draw says
// whom it could not draw fairly, never hands back a pairing that was not.
TEST(BudgetTest, AWalkOutOfBudgetDrawsNothing) {
  std::vector<std::pair<int, int>> ties;
  for (int person = 0; person < 60; ++person) {
    for (int step = 1; step <= 4; ++step) {
      ties.push_back({person, (person + step) % 60});
    }
  }
  const PartyShape party = Tied("band", 60, ties, false, false);
  Tables tables(party);
  PairingLimits limits;
  limits.search_steps = 2000;
  limits.choice = kWalked;
  Pairing pairing(tables.exclusions(), tables.budget(), limits);
  ASSERT_EQ(pairing.Decide().kind, Verdict::Kind::kPossible);
  SeedRandomSource(1);
  EXPECT_THROW(
      {
        try {
          tables.Find(pairing);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(),
                       "not drawn: the draw ran out of time among \"P1\", "
                       "\"P2\", \"P3\" and 57 others: let them give to "
                       "more people (fewer avoid lines)");
          throw;
        }
      },
      std::runtime_error);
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

// people people, each of whom may give to three others drawn with seed;
// the receivers' numbers of each pairing, counted by brute force, go to
// found (with no_mutual, those where nobody gives back only).
struct SparseParty {
  PartyShape party;
  std::vector<std::vector<int>> pairings;
};

SparseParty ThreeEach(int people, uint32_t seed, bool no_mutual) {
  std::mt19937 random(seed);
  std::vector<std::vector<int>> allowed(people);
  std::vector<std::pair<int, int>> ties;
  for (int giver = 0; giver < people; ++giver) {
    while (allowed[giver].size() < 3) {
      const int receiver = int(random() % uint32_t(people));
      if (receiver == giver ||
          std::count(allowed[giver].begin(), allowed[giver].end(), receiver)) {
        continue;
      }
      allowed[giver].push_back(receiver);
      ties.push_back({giver, receiver});
    }
  }
  SparseParty sparse{Tied("three_each", people, ties, false, no_mutual), {}};
  std::vector<int> receiver_of(people, -1);
  uint64_t taken = 0;
  std::function<void(int)> from = [&](int giver) {
    if (sparse.pairings.size() > 20'000) return;
    if (giver == people) {
      sparse.pairings.push_back(receiver_of);
      return;
    }
    for (int receiver : allowed[giver]) {
      if (taken >> receiver & 1) continue;
      if (no_mutual && receiver < giver && receiver_of[receiver] == giver) {
        continue;
      }
      taken |= uint64_t{1} << receiver;
      receiver_of[giver] = receiver;
      from(giver + 1);
      taken &= ~(uint64_t{1} << receiver);
    }
  };
  from(0);
  return sparse;
}

// Random sparse parts of more than 32 people whose every pairing the test
// lists: each pair (giver, receiver) must be drawn about as often as its
// exact share among the pairings, within five standard deviations, when
// the part is walked (a listing is exact), with --no-mutual too.
class SparseTest : public ::testing::TestWithParam<bool> {};

TEST_P(SparseTest, DrawsEachPairAsOftenAsItsShare) {
  {
    const bool no_mutual = GetParam();
    // Seed 2 makes a party of 36 with a few hundred to a few thousand
    // pairings, with or without --no-mutual.
    const SparseParty sparse = ThreeEach(36, 2, no_mutual);
    ASSERT_GE(sparse.pairings.size(), 300u);
    ASSERT_LE(sparse.pairings.size(), 5000u);
    const PartyShape& party = sparse.party;
    SCOPED_TRACE(testing::Message() << sparse.pairings.size() << " pairings"
                                    << (no_mutual ? ", --no-mutual" : ""));
    std::map<std::pair<size_t, size_t>, int> in_pairings;
    for (const std::vector<int>& pairing : sparse.pairings) {
      for (size_t giver = 0; giver < pairing.size(); ++giver) {
        ++in_pairings[{giver, size_t(pairing[giver])}];
      }
    }
    {
      const ChoiceLimits& limits = kWalked;
      const int draws = 500;
      std::map<std::pair<size_t, size_t>, int> count;
      for (const Names& receivers : Draws(party, limits, draws)) {
        for (size_t giver = 0; giver < receivers.size(); ++giver) {
          const size_t receiver = static_cast<size_t>(
              std::find(party.names.begin(), party.names.end(),
                        receivers[giver]) -
              party.names.begin());
          ++count[{giver, receiver}];
        }
      }
      for (const auto& [pair, times] : in_pairings) {
        const double p = double(times) / double(sparse.pairings.size());
        const double deviation = std::sqrt(draws * p * (1 - p)) + 0.5;
        EXPECT_NEAR(count[pair], draws * p, 5 * deviation)
            << party.names[pair.first] << " gives to "
            << party.names[pair.second];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, SparseTest, ::testing::Bool(),
                         [](const auto& info) {
                           return info.param ? "no_mutual" : "plain";
                         });

}  // namespace
}  // namespace frostle
