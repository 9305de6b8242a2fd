// SPDX-License-Identifier: MIT
#include "pairing/fair_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "draw/random_source.h"
#include "pairing/dense_chain.h"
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
const ChoiceLimits kWalked{.most_listed = 0, .sparse_degree = 1 << 20};
const ChoiceLimits kDense{.most_listed = 0, .sparse_degree = 0};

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

// From a random start, repaired where it can be, the dense chain walks
// pairings with people giving to each other too, and ends on one without
// any within its rounds.
TEST(DenseChainTest, EndsOnAPairingItsMovesReached) {
  const PartyShape party = Named("five_around");
  Tables tables(party);
  Matching matching(tables.exclusions());
  ASSERT_TRUE(matching.MatchAll());
  LinePairing& pairing = matching.pairing();
  for (int32_t line = 0; line < 5; ++line) pairing.Pair(line, (line + 1) % 5);
  const std::vector<int32_t> lines = {0, 1, 2, 3, 4};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SeedRandomSource(seed);
    DenseChain chain(tables.exclusions(), pairing, lines, tables.budget());
    chain.Scramble();
    ASSERT_TRUE(chain.Run(256)) << seed;
    chain.WriteTo(pairing);
    Names receivers;
    for (int32_t line : lines) {
      receivers.push_back(party.names[pairing.receiver_of[line]]);
    }
    EXPECT_TRUE(Keeps(party, receivers)) << ::testing::PrintToString(receivers);
  }
}

}  // namespace
}  // namespace frostle
