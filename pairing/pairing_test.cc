// SPDX-License-Identifier: MIT
#include "pairing/pairing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "draw/random_source.h"
#include "testing/party_test_util.h"

namespace frostle {
namespace {

std::string KindName(Verdict::Kind kind) {
  switch (kind) {
    case Verdict::Kind::kPossible:
      return "possible";
    case Verdict::Kind::kImpossible:
      return "impossible";
    case Verdict::Kind::kUndrawn:
      return "undrawn";
    case Verdict::Kind::kUndecided:
      break;
  }
  return "undecided";
}

// Decides party and, when possible, finds a pairing with seed that must
// keep its exclusions. The kind decided.
Verdict::Kind DecideAndFind(const PartyShape& party, uint32_t seed) {
  Tables tables(party);
  Pairing pairing(tables.exclusions(), tables.budget());
  const Verdict verdict = pairing.Decide();
  EXPECT_EQ(verdict.why.empty(), verdict.kind == Verdict::Kind::kPossible)
      << verdict.why;
  if (verdict.kind == Verdict::Kind::kPossible) {
    SeedRandomSource(seed);
    const Names found = tables.Find(pairing);
    EXPECT_TRUE(Keeps(party, found)) << ::testing::PrintToString(found);
  }
  return verdict.kind;
}

// Small random parties, with names on several lines, against a search of
// every arrangement: the decision is exact and a found pairing keeps the
// exclusions.
TEST(PairingTest, DecidesExactlyAndFindsAPairingWheneverOneExists) {
  std::mt19937 random(2026);
  const Names kPeople = {"A", "B", "C", "D", "E", "F"};
  int possible = 0, impossible = 0;
  for (int round = 0; round < 1500; ++round) {
    PartyShape party;
    const int people = 2 + random() % 5;
    const int lines = people + random() % 3;
    for (int k = 0; k < lines; ++k) {
      party.names.push_back(kPeople[k < people ? k : random() % people]);
    }
    const double tightness = (random() % 50) / 100.0;
    for (int g = 0; g < people; ++g) {
      for (int r = 0; r < people; ++r) {
        if (g != r && random() % 100 < tightness * 100) {
          party.avoid.insert({kPeople[g], kPeople[r]});
        }
      }
    }
    party.no_mutual = random() % 2;
    SCOPED_TRACE(::testing::PrintToString(party));
    const bool expected = AnyKeeps(party);
    const Verdict::Kind kind = DecideAndFind(party, round);
    ASSERT_EQ(kind,
              expected ? Verdict::Kind::kPossible : Verdict::Kind::kImpossible);
    ++(expected ? possible : impossible);
  }
  // Both answers were tried often.
  EXPECT_GT(possible, 300);
  EXPECT_GT(impossible, 300);
}

// Sparse parties of up to ten people, each tied to two or three others,
// with and without --no-mutual, against a search of every arrangement.
TEST(PairingTest, DecidesSparsePartiesAsEveryArrangementTells) {
  int possible = 0, impossible = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const PartyShape party =
        RandomSparse(6 + seed % 5, 2, 3, seed, /*no_mutual=*/seed % 3 != 0);
    SCOPED_TRACE(::testing::PrintToString(party));
    const bool expected = AnyKeeps(party);
    ASSERT_EQ(DecideAndFind(party, seed),
              expected ? Verdict::Kind::kPossible : Verdict::Kind::kImpossible);
    ++(expected ? possible : impossible);
  }
  EXPECT_GT(possible, 50);
  EXPECT_GT(impossible, 25);
}

struct ShapeCase {
  PartyShape party;
  Verdict::Kind expected;
};

std::ostream& operator<<(std::ostream& out, const ShapeCase& c) {
  return out << c.party.what << (c.party.no_mutual ? " --no-mutual" : "");
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Parties of 20 to 100 people whose answer their shape tells: every one is
// decided, the possible ones with a pairing that keeps the exclusions.
TEST_P(ShapeTest, IsDecidedAsItsShapeTells) {
  const ShapeCase& c = GetParam();
  EXPECT_EQ(KindName(DecideAndFind(c.party, 1)), KindName(c.expected));
}

constexpr auto kPossible = Verdict::Kind::kPossible;
constexpr auto kImpossible = Verdict::Kind::kImpossible;

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        // The outer ring of a ladder, or rings of its squares.
        ShapeCase{Ladder(10, true), kPossible},
        ShapeCase{Ladder(50, true), kPossible},
        // Around the circle one way or the other.
        ShapeCase{Circle(21, true), kPossible},
        ShapeCase{Circle(100, true), kPossible},
        // Each triangle around one way or the other: 2^33 pairings.
        ShapeCase{TrianglesInAString(33, true), kPossible},
        // The path's people can only give to each other along it.
        ShapeCase{TrianglesJoinedByAPath(14, true), kImpossible},
        ShapeCase{TrianglesJoinedByAPath(14, false), kPossible},
        ShapeCase{TrianglesJoinedByAPath(1, true), kImpossible},
        // The one between can only give to and get from one triangle, which
        // then has one giver too many.
        ShapeCase{OneBetweenTriangles(7, true), kImpossible},
        ShapeCase{OneBetweenTriangles(33, true), kImpossible},
        ShapeCase{OneBetweenTriangles(33, false), kPossible},
        ShapeCase{OnlyEachOther(13, false), kImpossible},
        ShapeCase{OnlyEachOther(300, true), kImpossible}),
    [](const auto& info) {
      return info.param.party.what +
             (info.param.party.no_mutual ? "_no_mutual" : "");
    });

// Random sparse parties the size of real ones: decided, never left open.
TEST(PairingTest, DecidesRandomSparsePartiesOfUpToAHundred) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const PartyShape party =
        RandomSparse(20 + (seed * 7) % 81, 2, seed % 2 ? 7 : 3, seed, true);
    SCOPED_TRACE(::testing::PrintToString(party.what));
    EXPECT_NE(KindName(DecideAndFind(party, seed)),
              KindName(Verdict::Kind::kUndecided));
  }
}

// Deciding, searches and repairs at random included, draws no number from
// RandomSource: a draw whose passes find a pairing stays as it was.
TEST(PairingTest, DecidingDrawsNoRandomNumbers) {
  for (const PartyShape& party :
       {TrianglesInAString(7, true), TrianglesJoinedByAPath(3, true),
        RandomSparse(40, 2, 5, 3, true), Circle(30, false)}) {
    SCOPED_TRACE(party.what);
    Tables tables(party);
    SeedRandomSource(5);
    const uint32_t first = RandomSource()();
    SeedRandomSource(5);
    tables.Decide();
    EXPECT_EQ(RandomSource()(), first);
  }
}

// A search that runs out of its steps leaves the decision open, and says
// whom it gave up on and what to loosen.
TEST(PairingTest, ASearchOutOfStepsIsUndecided) {
  const PartyShape party = TrianglesJoinedByAPath(4, true);
  Tables tables(party);
  EXPECT_EQ(tables.Decide().kind, Verdict::Kind::kImpossible);
  PairingLimits limits;
  limits.search_steps = 10;
  const Verdict verdict = tables.Decide(limits);
  EXPECT_EQ(KindName(verdict.kind), KindName(Verdict::Kind::kUndecided));
  EXPECT_EQ(verdict.why,
            "the search gave up on \"P1\", \"P2\", \"P3\" and 7 others: let "
            "them give to more people (fewer avoid lines), or leave out "
            "--no-mutual");
}

// A search budget tells, about each thousandth of its steps, how many it
// has spent, up to all of them: to show progress.
TEST(PairingTest, ASearchBudgetTellsHowFarItHasCome) {
  std::vector<uint64_t> spent;
  SearchBudget budget(10'000, [&](uint64_t steps_spent, uint64_t steps) {
    EXPECT_EQ(steps, 10'000u);
    spent.push_back(steps_spent);
  });
  int spends = 0;
  while (budget.Spend(3)) ++spends;
  EXPECT_EQ(spends, 3333);
  EXPECT_GE(spent.size(), 800u);
  EXPECT_LE(spent.size(), 1001u);
  EXPECT_TRUE(std::is_sorted(spent.begin(), spent.end()));
  EXPECT_EQ(spent.back(), 10'000u);
  // A decision's searches tell too, up to the end of their budget.
  Tables tables(TrianglesJoinedByAPath(94, true));
  spent.clear();
  PairingLimits limits;
  limits.search_steps = 2'000;
  limits.report = [&](uint64_t steps_spent, uint64_t) {
    spent.push_back(steps_spent);
  };
  ASSERT_EQ(KindName(tables.Decide(limits).kind),
            KindName(Verdict::Kind::kUndecided));
  ASSERT_FALSE(spent.empty());
  EXPECT_EQ(spent.back(), 2'000u);
}

struct ImpossibleCase {
  const char* what;
  PartyShape party;
  std::string why;
};

std::ostream& operator<<(std::ostream& out, const ImpossibleCase& c) {
  return out << c.what;
}

class ImpossibleTest : public ::testing::TestWithParam<ImpossibleCase> {};

TEST_P(ImpossibleTest, NamesThePeopleOfTheMostSpecificCause) {
  const ImpossibleCase& c = GetParam();
  ASSERT_FALSE(AnyKeeps(c.party));
  const Verdict verdict = Tables(c.party).Decide();
  EXPECT_EQ(KindName(verdict.kind), KindName(Verdict::Kind::kImpossible));
  EXPECT_EQ(verdict.why, c.why);
}

const Names kFour = {"Alma", "Bert", "Cora", "Dirk"};

// Every pair of group, both ways.
NamePairs AllApart(const Names& group) {
  NamePairs pairs;
  for (const std::string& giver : group) {
    for (const std::string& receiver : group) {
      if (giver != receiver) pairs.insert({giver, receiver});
    }
  }
  return pairs;
}

// Two triangles joined by a path between two people (P1 to P8), and a
// circle of four (P9 to P12) who may each give only to the next.
PartyShape TrianglesAndACircle() {
  std::vector<std::pair<int, int>> ties;
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 1},
                                                                 {1, 2},
                                                                 {0, 2},
                                                                 {2, 3},
                                                                 {3, 4},
                                                                 {4, 5},
                                                                 {5, 6},
                                                                 {6, 7},
                                                                 {5, 7}}) {
    ties.insert(ties.end(), {{from, to}, {to, from}});
  }
  ties.insert(ties.end(), {{8, 9}, {9, 10}, {10, 11}, {11, 8}});
  return Tied("", 12, ties, false, true);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ImpossibleTest,
    ::testing::Values(
        ImpossibleCase{"gives_to_nobody",
                       {"",
                        kFour,
                        {{"Cora", "Alma"}, {"Cora", "Bert"}, {"Cora", "Dirk"}},
                        false},
                       "\"Cora\" may give to nobody"},
        ImpossibleCase{"nobody_gives_to",
                       {"",
                        kFour,
                        {{"Alma", "Dirk"}, {"Bert", "Dirk"}, {"Cora", "Dirk"}},
                        true},
                       "nobody may give to \"Dirk\""},
        ImpossibleCase{"two_may_only_give_to_one",
                       {"",
                        kFour,
                        {{"Alma", "Bert"},
                         {"Alma", "Dirk"},
                         {"Bert", "Alma"},
                         {"Bert", "Dirk"}},
                        false},
                       "\"Alma\" and \"Bert\" may only give to \"Cora\""},
        ImpossibleCase{"a_large_group_shortened",
                       {"",
                        {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
                        AllApart({"A", "B", "C", "D", "E", "F"}),
                        false},
                       "\"A\", \"B\", \"C\" and 2 others may only give to "
                       "\"G\", \"H\", \"I\" and \"J\""},
        ImpossibleCase{"two_only_give_to_each_other",
                       {"",
                        kFour,
                        {{"Alma", "Cora"},
                         {"Alma", "Dirk"},
                         {"Bert", "Cora"},
                         {"Bert", "Dirk"}},
                        true},
                       "\"Alma\" and \"Bert\" could only give to each other "
                       "(--no-mutual)"},
        ImpossibleCase{"two_only_get_from_each_other", OnlyEachOther(5, true),
                       "\"P1\" and \"P2\" could only get from each other "
                       "(--no-mutual)"},
        ImpossibleCase{"one_only_with_one_other",
                       {"",
                        kFour,
                        {{"Alma", "Cora"},
                         {"Alma", "Dirk"},
                         {"Cora", "Alma"},
                         {"Dirk", "Alma"}},
                        true},
                       "\"Alma\" could only give to and get from \"Bert\" "
                       "(--no-mutual)"},
        ImpossibleCase{"one_name_with_too_few_others",
                       {"", {"Alma", "Alma", "Bert", "Cora"}, {}, true},
                       "\"Alma\" is on 2 lines: with --no-mutual they need 4 "
                       "lines of others to give to and get from, and only 2 "
                       "may"},
        ImpossibleCase{"a_part_that_gives_only_among_itself",
                       TrianglesAndACircle(),
                       "\"P1\", \"P2\", \"P3\" and 5 others can only give "
                       "among themselves, and every way two of them give to "
                       "each other (--no-mutual)"},
        // The three on a one-way circle take each other's receivers, so
        // the two may give to them but never do.
        ImpossibleCase{"two_left_to_each_other_by_the_others",
                       Tied("", 5,
                            {{0, 1},
                             {0, 2},
                             {1, 0},
                             {1, 2},
                             {2, 3},
                             {2, 0},
                             {2, 1},
                             {3, 4},
                             {4, 2}},
                            false, true),
                       "\"P1\" and \"P2\" would give to each other in every "
                       "pairing, the others taking everyone else the two may "
                       "give to or get from (--no-mutual)"},
        ImpossibleCase{"the_whole_party", TrianglesJoinedByAPath(2, true),
                       "every pairing of \"P1\", \"P2\", \"P3\" and 5 others "
                       "has two of them giving to each other (--no-mutual)"},
        ImpossibleCase{"one_name_on_most_lines",
                       {"",
                        {"Alma", "Bert", "Alma", "Cora", "Alma"},
                        {{"Bert", "Cora"}},
                        true},
                       "\"Alma\" is 3 of the 5 names"}),
    [](const auto& info) { return std::string(info.param.what); });

// Households keep Anna from everyone, which no avoid line says.
TEST(PairingTest, NamesWhomHouseholdsKeepFromEveryone) {
  MemoryBudget budget(0);
  SenderList senders;
  ReceiverList receivers;
  for (const char* name : {"Anna", "Bert", "Cora", "Dirk"}) {
    receivers.Append(senders.Append(name));
  }
  const People people(senders, budget);
  Exclusions exclusions(people, false, budget);
  for (int32_t other : {1, 2, 3}) {
    const int32_t household[] = {0, other};
    exclusions.AddHousehold(household);
  }
  exclusions.Seal();
  const Verdict verdict = Pairing(exclusions, budget).Decide();
  EXPECT_EQ(KindName(verdict.kind), KindName(Verdict::Kind::kImpossible));
  EXPECT_EQ(verdict.why, "\"Anna\" may give to nobody");
}

// Two whom households, with avoid lines or not, leave only each other:
// the quick checks, which count avoid lines alone, miss them, and the
// search of their part says what the rules leave each of them.
TEST(PairingTest, SaysWhatLeavesTwoOnlyEachOther) {
  enum : int32_t { kIlse, kEmil, kAnna, kBert, kCora, kDirk };
  using Pairs = std::vector<std::pair<int32_t, int32_t>>;
  // Ilse and Emil each kept from Cora and Dirk both ways.
  const Pairs apart = {
      {kIlse, kCora}, {kIlse, kDirk}, {kEmil, kCora}, {kEmil, kDirk}};
  const struct {
    const char* what;
    Pairs avoid;
    Pairs households;
    std::string why;
  } cases[] = {
      {"emil_only_with_ilse_who_may_give_to_five",
       {},
       {{kEmil, kAnna}, {kEmil, kBert}, {kEmil, kCora}, {kEmil, kDirk}},
       "\"Emil\" could only give to and get from \"Ilse\" (--no-mutual)"},
      {"both_may_only_give_to_each_other",
       {{kIlse, kAnna}, {kIlse, kBert}, {kEmil, kAnna}, {kEmil, kBert}},
       apart,
       "\"Ilse\" and \"Emil\" could only give to each other (--no-mutual)"},
      {"both_may_only_get_from_each_other",
       {{kAnna, kIlse}, {kBert, kIlse}, {kAnna, kEmil}, {kBert, kEmil}},
       apart,
       "\"Ilse\" and \"Emil\" could only get from each other (--no-mutual)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBudget budget(0);
    SenderList senders;
    ReceiverList receivers;
    for (const char* name : {"Ilse", "Emil", "Anna", "Bert", "Cora", "Dirk"}) {
      receivers.Append(senders.Append(name));
    }
    const People people(senders, budget);
    Exclusions exclusions(people, true, budget);
    for (const auto& [giver, receiver] : c.avoid) {
      exclusions.AddAvoided(giver, receiver);
    }
    for (const auto& [one, other] : c.households) {
      const int32_t household[] = {one, other};
      exclusions.AddHousehold(household);
    }
    exclusions.Seal();
    const Verdict verdict = Pairing(exclusions, budget).Decide();
    EXPECT_EQ(KindName(verdict.kind), KindName(Verdict::Kind::kImpossible));
    EXPECT_EQ(verdict.why, c.why);
  }
}

TEST(LastPassTest, DrawsAQuarterMillionNumbersPastTheWindowsDraw) {
  EXPECT_EQ(LastPassFor(2), MaxDrawAttempts + 10'000);
  EXPECT_EQ(LastPassFor(1000), MaxDrawAttempts + 262);
  EXPECT_EQ(LastPassFor(100'000), MaxDrawAttempts + 2);
  EXPECT_EQ(LastPassFor(1'000'000), MaxDrawAttempts);
  EXPECT_EQ(LastPassFor(INT32_MAX), MaxDrawAttempts);
}

}  // namespace
}  // namespace frostle
