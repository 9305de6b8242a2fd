// SPDX-License-Identifier: MIT
#include "party/pairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "draw/random_source.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Names = std::vector<std::string>;
using NamePairs = std::set<std::pair<std::string, std::string>>;

// Names in file order, pairs of names kept apart, and --no-mutual.
struct Party {
  // A name that is on several lines appears here once for each.
  Names names;
  // Giver first: keeping A from giving to B still lets B give to A.
  NamePairs avoid;
  bool no_mutual = false;
};

// GoogleTest finds this by the type's namespace and uses it in PrintToString, so a failing round
// shows its whole party.
std::ostream& operator<<(std::ostream& out, const Party& party) {
  for (const std::string& name : party.names) out << name << ' ';
  out << "| avoid";
  for (const auto& [giver, receiver] : party.avoid) {
    out << ' ' << giver << '>' << receiver;
  }
  return out << (party.no_mutual ? " | --no-mutual" : "");
}

// The tables of a party's draw, made as frostle-draw makes them.
class Tables {
 public:
  // The order of steps matters: the lists are filled before People is built from them, Exclusions
  // is built on People, and Seal comes last, once the avoid file is read, because Pairing takes
  // sealed exclusions. The budget starts with nothing used.
  explicit Tables(const Party& party) : budget_(0) {
    for (const std::string& name : party.names) {
      receivers_.Append(senders_.Append(name));
    }
    people_.emplace(senders_, budget_);
    exclusions_.emplace(*people_, party.no_mutual, budget_);
    // The pairs go through a real file, one "giver, tab, receiver" line each, so the reading of
    // avoid files is exercised as well. A warning from it fails the test, as these files hold
    // nothing but names of the party.
    std::string avoid;
    for (const auto& [giver, receiver] : party.avoid) {
      avoid += giver + '\t' + receiver + '\n';
    }
    WriteFileBytes(dir_ / "avoid", avoid);
    std::optional<NamesFile> file = OpenNamesFile(dir_ / "avoid");
    exclusions_->ReadAvoidFile(
        *file, [](const std::string& warning) { ADD_FAILURE() << warning; });
    exclusions_->Seal();
  }

  std::string WhyImpossible() {
    return Pairing(*exclusions_, budget_).WhyImpossible();
  }

  // The receivers' names of a pairing found with RandomSource.
  Names Find() {
    // Call this only after WhyImpossible() has given "", which Pairing::Find requires. It
    // overwrites receivers_, whose entry i is then what line i of the party gives to.
    Pairing(*exclusions_, budget_).Find(senders_, receivers_);
    Names found;
    for (int32_t i = 0; i < receivers_.size(); ++i) {
      found.emplace_back(senders_.Name(receivers_[i]));
    }
    return found;
  }

 private:
  // Members are destroyed in reverse, so exclusions_ goes before people_, and both before the
  // lists and the budget they were built with. The two are optional because they can only be made
  // once the constructor has filled the lists.
  TempDir dir_;
  MemoryBudget budget_;
  SenderList senders_;
  ReceiverList receivers_;
  std::optional<People> people_;
  std::optional<Exclusions> exclusions_;
};

// True when receivers, against the party's names, keep every exclusion.
bool Keeps(const Party& party, const Names& receivers) {
  // Works on names alone and uses none of the code under test, so it can judge that code's result.
  NamePairs drawn;
  for (size_t i = 0; i < receivers.size(); ++i) {
    const std::pair<std::string, std::string> pair{party.names[i],
                                                   receivers[i]};
    // Leaving at a pair of someone with themselves also matters for the check below, where such a
    // pair would count as its own reverse.
    if (pair.first == pair.second || party.avoid.contains(pair)) return false;
    drawn.insert(pair);
  }
  // drawn is a set of names, so two people on several lines count as mutual when any line of one
  // gives to the other and any line of the other gives back.
  return !party.no_mutual ||
         std::none_of(drawn.begin(), drawn.end(), [&](const auto& pair) {
           return drawn.contains({pair.second, pair.first});
         });
}

// Whether some arrangement of left (sorted) against the party's names from
// position at on, after receivers, keeps the exclusions: every arrangement
// is tried, leaving out only those that pair someone with themselves or an
// avoided receiver before their end.
bool AnyKeepsFrom(const Party& party, Names& receivers, Names& left,
                  size_t at) {
  if (at == party.names.size()) return Keeps(party, receivers);
  for (size_t k = 0; k < left.size(); ++k) {
    // Taking an equal name again would only repeat the same arrangements. In a sorted list equal
    // names are neighbours: of A, A, B the second A is skipped.
    if (k > 0 && left[k] == left[k - 1]) continue;
    const std::string& giver = party.names[at];
    if (left[k] == giver || party.avoid.contains({giver, left[k]})) continue;
    // A copy, because the erase below moves other names into left[k].
    const std::string taken = left[k];
    receivers.push_back(taken);
    left.erase(left.begin() + k);
    const bool found = AnyKeepsFrom(party, receivers, left, at + 1);
    // Both lists are put back before the result is looked at. Inserting at k restores the sorted
    // order, which the loop needs to go on and to skip repeats.
    left.insert(left.begin() + k, taken);
    receivers.pop_back();
    if (found) return true;
  }
  return false;
}

// Whether any arrangement of the party keeps its exclusions.
bool AnyKeeps(const Party& party) {
  Names receivers, left = party.names;
  // AnyKeepsFrom recognises repeated names only when they are neighbours.
  std::sort(left.begin(), left.end());
  return AnyKeepsFrom(party, receivers, left, 0);
}

// Small random parties, with names on several lines, against a search of
// every arrangement: the decision is exact and a found pairing keeps the
// exclusions.
TEST(PairingTest, DecidesExactlyAndFindsAPairingWheneverOneExists) {
  // A fixed seed, and numbers taken with % instead of a library distribution, give the same
  // parties on every platform.
  std::mt19937 random(2026);
  const Names kPeople = {"A", "B", "C", "D", "E", "F"};
  int possible = 0, impossible = 0;
  for (int round = 0; round < 1500; ++round) {
    Party party;
    // Two to six people on at most two lines more than that: with 8 lines at the most, trying
    // every arrangement stays affordable.
    const int people = 2 + random() % 5;
    const int lines = people + random() % 3;
    for (int k = 0; k < lines; ++k) {
      // The first lines name each person once, so nobody is missing; the lines after them repeat
      // someone at random.
      party.names.push_back(kPeople[k < people ? k : random() % people]);
    }
    // The share of ordered pairs to avoid, from 0 to 0.49, drawn anew for each party so that both
    // loose and tight ones occur: at 0.25, the numbers 0 to 24 of 100 make a pair avoided.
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
    Tables tables(party);
    const bool expected = AnyKeeps(party);
    const std::string why = tables.WhyImpossible();
    // An ASSERT, because going on to Find() after a wrong "" would break its precondition.
    ASSERT_EQ(why.empty(), expected) << why;
    if (!expected) {
      ++impossible;
      continue;
    }
    ++possible;
    // Seeding with the round gives each party other numbers, yet the same ones whenever the test
    // is run.
    SeedRandomSource(round);
    const Names found = tables.Find();
    EXPECT_TRUE(Keeps(party, found)) << ::testing::PrintToString(found);
  }
  // Both answers were tried often.
  EXPECT_GT(possible, 300);
  EXPECT_GT(impossible, 300);
}

struct ImpossibleCase {
  // Also the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  Party party;
  std::string why;
};

std::ostream& operator<<(std::ostream& out, const ImpossibleCase& c) {
  return out << c.what;
}

class ImpossibleTest : public ::testing::TestWithParam<ImpossibleCase> {};

TEST_P(ImpossibleTest, NamesThePeopleOfTheMostSpecificCause) {
  const ImpossibleCase& c = GetParam();
  // Makes sure that the party truly has no pairing, so a mistake in a case below is not taken for
  // a wrong message.
  ASSERT_FALSE(AnyKeeps(c.party));
  EXPECT_EQ(Tables(c.party).WhyImpossible(), c.why);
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

// In the large group, A to D take G to J and E is the first giver left over: its search reaches
// five givers and four receivers, so F is never named and the text says "2 others". In
// "every_pairing_mutual", Alma's two lines must give to Bert and Cora, which leaves only Alma for
// both of them. Two cases set --no-mutual although their cause lies elsewhere, which shows that
// the plainer cause is reported first.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ImpossibleTest,
    ::testing::Values(
        ImpossibleCase{"gives_to_nobody",
                       {kFour,
                        {{"Cora", "Alma"}, {"Cora", "Bert"}, {"Cora", "Dirk"}},
                        false},
                       "\"Cora\" may give to nobody"},
        ImpossibleCase{"nobody_gives_to",
                       {kFour,
                        {{"Alma", "Dirk"}, {"Bert", "Dirk"}, {"Cora", "Dirk"}},
                        true},
                       "nobody may give to \"Dirk\""},
        ImpossibleCase{"two_may_only_give_to_one",
                       {kFour,
                        {{"Alma", "Bert"},
                         {"Alma", "Dirk"},
                         {"Bert", "Alma"},
                         {"Bert", "Dirk"}},
                        false},
                       "\"Alma\" and \"Bert\" may only give to \"Cora\""},
        ImpossibleCase{"a_large_group_shortened",
                       {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
                        AllApart({"A", "B", "C", "D", "E", "F"}),
                        false},
                       "\"A\", \"B\", \"C\" and 2 others may only give to "
                       "\"G\", \"H\", \"I\" and \"J\""},
        ImpossibleCase{"two_only_each_other",
                       {kFour,
                        {{"Alma", "Cora"},
                         {"Alma", "Dirk"},
                         {"Bert", "Cora"},
                         {"Bert", "Dirk"}},
                        true},
                       "\"Alma\" and \"Bert\" could only give to each other "
                       "(--no-mutual)"},
        ImpossibleCase{"every_pairing_mutual",
                       {{"Alma", "Alma", "Bert", "Cora"}, {}, true},
                       "every pairing has two people giving to each other "
                       "(--no-mutual)"},
        ImpossibleCase{"one_name_on_most_lines",
                       {{"Alma", "Bert", "Alma", "Cora", "Alma"},
                        {{"Bert", "Cora"}},
                        true},
                       "\"Alma\" is 3 of the 5 names"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LastPassTest, DrawsAFewMillionNumbersPastTheWindowsDraw) {
  // 2^22 / 2 is far above the cap of 10,000 passes.
  EXPECT_EQ(LastPassFor(2), MaxDrawAttempts + 10'000);
  // 4,194,304 / 1000, rounded down.
  EXPECT_EQ(LastPassFor(1000), MaxDrawAttempts + 4194);
  EXPECT_EQ(LastPassFor(1'000'000), MaxDrawAttempts + 4);
  // More names than 2^22 leave no further pass, so the search follows right after the usual ones.
  EXPECT_EQ(LastPassFor(INT32_MAX), MaxDrawAttempts);
}

}  // namespace
}  // namespace frostle
