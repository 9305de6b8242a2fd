// SPDX-License-Identifier: MIT
#include "party/fair_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "draw/random_source.h"
#include "party/dense_chain.h"
#include "party/matching.h"
#include "party/party_test_util.h"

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
  const int draws = 400 * static_cast<int>(drawn.size());
  Tables tables(c.party);
  for (int seed = 1; seed <= draws; ++seed) {
    Pairing pairing(tables.exclusions(), tables.budget(), {.choice = c.limits});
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

// A circle of six, each tied both ways to its neighbours and across.
PartyShape CircleWithChords() {
  PartyShape party =
      Tied("circle_with_chords", 6,
           {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 3}, {1, 4}},
           true, true);
  return party;
}

// Four people each of whom may give to the next two: two pairings, all
// four giving one on or two on, which differ in a cycle of four.
PartyShape OneOnOrTwoOn() {
  return Tied("one_on_or_two_on", 4,
              {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}, {2, 0}, {3, 0}, {3, 1}},
              false, false);
}

// A name on two lines among four, with last year's pairs kept apart.
PartyShape ANameOnTwoLines() {
  return {"a_name_on_two_lines",
          {"Alma", "Bert", "Alma", "Cora", "Dirk"},
          {{"Alma", "Bert"}, {"Bert", "Cora"}, {"Cora", "Dirk"}},
          false};
}

// Five people, none kept apart: 44 pairings.
PartyShape FiveFree() {
  return {"five_free", {"A", "B", "C", "D", "E"}, {}, false};
}

// Five people, no two of whom may give to each other: 24 pairings, all
// around the five.
PartyShape FiveAround() {
  return {"five_around", {"A", "B", "C", "D", "E"}, {}, true};
}

// Two triangles, each around one way or the other, apart.
PartyShape TwoTriangles() {
  return Tied("two_triangles", 6,
              {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}}, true, true);
}

INSTANTIATE_TEST_SUITE_P(
    Parties, FairTest,
    ::testing::Values(FairCase{"listed", CircleWithChords(), kListed},
                      FairCase{"walked", CircleWithChords(), kWalked},
                      FairCase{"listed", OneOnOrTwoOn(), kListed},
                      FairCase{"walked", OneOnOrTwoOn(), kWalked},
                      FairCase{"walked", ANameOnTwoLines(), kWalked},
                      FairCase{"dense", ANameOnTwoLines(), kDense},
                      FairCase{"walked", FiveFree(), kWalked},
                      FairCase{"dense", FiveFree(), kDense},
                      FairCase{"walked", FiveAround(), kWalked},
                      FairCase{"dense", FiveAround(), kDense},
                      FairCase{"dense", CircleWithChords(), kDense},
                      FairCase{"walked", TrianglesInAString(3, true), kWalked},
                      FairCase{"walked", TwoTriangles(), kWalked}),
    [](const auto& info) {
      return info.param.party.what + "_" + info.param.way;
    });

// From a random start, repaired where it can be, the dense chain walks
// pairings with people giving to each other too, and ends on one without
// any within its rounds.
TEST(DenseChainTest, EndsOnAPairingItsMovesReached) {
  const PartyShape party = FiveAround();
  Tables tables(party);
  Matching matching(tables.exclusions());
  ASSERT_TRUE(matching.MatchAll());
  LinePairing& pairing = matching.pairing();
  for (int32_t line = 0; line < 5; ++line) pairing.Pair(line, (line + 1) % 5);
  const std::vector<int32_t> lines = {0, 1, 2, 3, 4};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SeedRandomSource(seed);
    DenseChain chain(tables.exclusions(), pairing, lines);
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
