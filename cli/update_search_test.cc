// SPDX-License-Identifier: MIT
// Updates of an earlier draw (--update) that must change as few givers as
// the best of every arrangement does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_util.h"
#include "testing/update_test_util.h"

namespace frostle {
namespace {

// A family of six, three couples kept apart and last year's pairs avoided:
// a few pairings in hundreds of arrangements.
TEST(UpdateSearchTest, KeepsEveryRuleAndChangesTheFewestInAFamily) {
  const Names family = {"Alma", "Bert", "Cora", "Dirk", "Emma", "Finn"};
  const NamePairs avoid = {{"Alma", "Bert"}, {"Bert", "Alma"}, {"Cora", "Dirk"},
                           {"Dirk", "Cora"}, {"Emma", "Finn"}, {"Finn", "Emma"},
                           {"Alma", "Cora"}, {"Bert", "Emma"}, {"Cora", "Finn"},
                           {"Dirk", "Alma"}, {"Emma", "Dirk"}, {"Finn", "Bert"},
                           {"Gus", "Alma"},  {"Alma", "Gus"}};
  std::vector<Names> todays;
  for (const std::string& gone : family) {
    Names names = family;
    std::erase(names, gone);
    todays.push_back(names);
    names.push_back("Gus");
    todays.push_back(names);
  }
  todays.push_back(family);
  todays.back().push_back("Gus");
  for (const bool no_mutual : {false, true}) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      TempDir dir;
      WriteFileBytes(dir / "avoid.txt",
                     ResultsText({avoid.begin(), avoid.end()}));
      Args rules = {"--avoid", dir / "avoid.txt"};
      if (no_mutual) rules.push_back("--no-mutual");
      const Pairs earlier = Drawn(family, seed, rules);
      for (const Names& names : todays) {
        const Case c{earlier, names, avoid, no_mutual};
        SCOPED_TRACE(::testing::PrintToString(c) + " | seed " +
                     std::to_string(seed));
        const Updated updated = RunUpdate(c, seed, dir);
        const std::optional<int> fewest = FewestChanges(c);
        ASSERT_TRUE(fewest);
        ASSERT_EQ(updated.run.status, 0) << updated.run.err;
        EXPECT_TRUE(Keeps(c, Receivers(updated.pairs)));
        EXPECT_EQ(Changes(c, Receivers(updated.pairs)), *fewest);
      }
    }
  }
}

// Cases whose repair a reader can check by hand.
TEST(UpdateSearchTest, RepairsCasesCheckedByHandWithTheFewestChanges) {
  const struct {
    const char* what;
    Case c;
    int fewest;
  } cases[] = {
      // Bert leaves Anna with nobody: she and one other change.
      {"ring_of_two",
       {{{"Anna", "Bert"},
         {"Bert", "Anna"},
         {"Cora", "Dirk"},
         {"Dirk", "Cora"}},
        {"Anna", "Cora", "Dirk"}},
       2},
      // Finn may only be given to by Dirk, whose receiver Emma may then
      // only be taken by Finn.
      {"blocked_newcomer",
       {{{"Anna", "Bert"},
         {"Bert", "Cora"},
         {"Cora", "Dirk"},
         {"Dirk", "Emma"},
         {"Emma", "Anna"}},
        {"Anna", "Bert", "Cora", "Dirk", "Emma", "Finn"},
        {{"Anna", "Finn"},
         {"Bert", "Finn"},
         {"Cora", "Finn"},
         {"Emma", "Finn"}}},
       1},
      // Nobody from before may give to Finn: Gus, new too, does, and the
      // two may as well give to each other.
      {"newcomer_only_for_a_newcomer",
       {{{"Anna", "Bert"}, {"Bert", "Cora"}, {"Cora", "Anna"}},
        {"Anna", "Bert", "Cora", "Finn", "Gus"},
        {{"Anna", "Finn"}, {"Bert", "Finn"}, {"Cora", "Finn"}}},
       0},
      // Emma's and Dirk's new lines give to no one more often than lines
      // from before did: else one change would do.
      {"more_lines",
       {{{"Emma", "Anna"}, {"Anna", "Dirk"}, {"Dirk", "Emma"}},
        {"Emma", "Emma", "Emma", "Anna", "Dirk", "Dirk"}},
       2},
      // With --no-mutual, Anna may not take Bert's receiver, Cora, who
      // gives to her; someone else changes too.
      {"no_mutual_splice",
       {{{"Anna", "Bert"},
         {"Bert", "Cora"},
         {"Cora", "Anna"},
         {"Dirk", "Emma"},
         {"Emma", "Finn"},
         {"Finn", "Dirk"}},
        {"Anna", "Cora", "Dirk", "Emma", "Finn"},
        {},
        true},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(FewestChanges(c.c), c.fewest);
    for (uint32_t seed = 1; seed <= 5; ++seed) {
      TempDir dir;
      const Updated updated = RunUpdate(c.c, seed, dir);
      ASSERT_EQ(updated.run.status, 0) << updated.run.err;
      EXPECT_TRUE(Keeps(c.c, Receivers(updated.pairs)));
      EXPECT_EQ(Changes(c.c, Receivers(updated.pairs)), c.fewest);
    }
  }
}

// Random small parties, some names on several lines, some rules new since
// the earlier draw: every update changes as few givers as the best of all
// arrangements, and fails only where no arrangement keeps the rules.
TEST(UpdateSearchTest, ChangesAsFewAsTheBestOfEveryArrangement) {
  std::mt19937 random(2026);
  const auto below = [&](int n) {
    return static_cast<int>(random() % static_cast<uint32_t>(n));
  };
  int cases = 0, refused = 0;
  while (cases < 300) {
    Case c;
    Names earlier_names;
    for (int k = 3 + below(4); k > 0; --k) {
      earlier_names.push_back(std::string(1, char('A' + below(6))));
    }
    for (const std::string& giver : earlier_names) {
      for (char receiver = 'A'; receiver < 'J'; ++receiver) {
        if (below(6) == 0) c.avoid.insert({giver, std::string(1, receiver)});
      }
    }
    c.no_mutual = below(2) == 0;
    // An earlier draw that kept the rules of its day: none of the avoid
    // lines, and --no-mutual only sometimes.
    Names receivers = earlier_names;
    std::optional<Names> kept;
    const bool no_mutual_before = c.no_mutual && below(2) == 0;
    for (int tries = 0; tries < 50 && !kept; ++tries) {
      std::shuffle(receivers.begin(), receivers.end(), random);
      const Case before{{}, earlier_names, {}, no_mutual_before};
      if (Keeps(before, receivers)) kept = receivers;
    }
    if (!kept) continue;
    for (size_t i = 0; i < earlier_names.size(); ++i) {
      c.earlier.emplace_back(earlier_names[i], (*kept)[i]);
    }
    c.names = earlier_names;
    for (int k = below(3); k > 0 && c.names.size() > 2; --k) {
      c.names.erase(c.names.begin() + below(int(c.names.size())));
    }
    for (int k = below(3); k > 0; --k) {
      c.names.insert(c.names.begin() + below(int(c.names.size()) + 1),
                     std::string(1, char('A' + below(9))));
    }
    if (c.names.size() > 7) continue;
    ++cases;
    SCOPED_TRACE(::testing::PrintToString(c));
    TempDir dir;
    const Updated updated = RunUpdate(c, cases, dir);
    bool from_before = false;
    const std::optional<int> fewest = FewestChanges(c, &from_before);
    if (!fewest) {
      ++refused;
      EXPECT_EQ(updated.run.status, 5) << updated.run.err;
      continue;
    }
    ASSERT_EQ(updated.run.status, 0) << updated.run.err;
    const Names now = Receivers(updated.pairs);
    EXPECT_TRUE(Keeps(c, now));
    EXPECT_EQ(Changes(c, now), *fewest);
    if (from_before) {
      EXPECT_TRUE(NewcomersFromBefore(c, now));
    }
    const auto had = HadOf(c);
    const int newcomers =
        static_cast<int>(std::count(had.begin(), had.end(), std::nullopt));
    EXPECT_EQ(updated.run.out,
              Said(dir / "new.txt", Changes(c, now) + newcomers, newcomers,
                   NewlyGiving(c, now)));
  }
  // Some parties cannot be paired at all.
  EXPECT_GT(refused, 10);
  EXPECT_LT(refused, 150);
}

// The lines of err that speak of newcomers.
std::string OfNewcomers(const std::string& err) {
  std::istringstream lines(err);
  std::string line, found;
  while (std::getline(lines, line)) {
    if (line.find("newcomer") != std::string::npos) found += line + '\n';
  }
  return found;
}

// Random small updates that two newcomers join, under tight avoid lines:
// after every update, newcomers are given to by givers from before, or no
// arrangement that keeps the rules has that and a warning names those
// whom newcomers give to.
TEST(UpdateSearchTest, NewcomersGetFromGiversFromBeforeOrAWarningSaysWhy) {
  std::mt19937 random(7);
  const auto below = [&](int n) {
    return static_cast<int>(random() % static_cast<uint32_t>(n));
  };
  int cases = 0, kept = 0, warned = 0;
  while (cases < 300) {
    Case c;
    Names earlier_names;
    const int people = 3 + below(3);
    for (int k = 0; k < people; ++k) {
      earlier_names.push_back(std::string(1, char('A' + k)));
    }
    // Some names on two lines.
    if (below(4) == 0) earlier_names.push_back(earlier_names[below(people)]);
    Names receivers = earlier_names;
    std::optional<Names> drawn;
    for (int tries = 0; tries < 50 && !drawn; ++tries) {
      std::shuffle(receivers.begin(), receivers.end(), random);
      if (Keeps(Case{{}, earlier_names, {}, false}, receivers)) {
        drawn = receivers;
      }
    }
    if (!drawn) continue;
    for (size_t i = 0; i < earlier_names.size(); ++i) {
      c.earlier.emplace_back(earlier_names[i], (*drawn)[i]);
    }
    c.names = earlier_names;
    for (int k = below(3); k > 0; --k) {
      c.names.erase(c.names.begin() + below(int(c.names.size())));
    }
    for (const char* newcomer : {"X", "Y"}) {
      c.names.insert(c.names.begin() + below(int(c.names.size()) + 1),
                     newcomer);
    }
    if (c.names.size() > 7) continue;
    const int one_in = 2 + below(4);
    for (const std::string& giver : c.names) {
      for (const std::string& receiver : c.names) {
        if (giver != receiver && below(one_in) == 0) {
          c.avoid.insert({giver, receiver});
        }
      }
    }
    c.no_mutual = below(2) == 0;
    ++cases;
    SCOPED_TRACE(::testing::PrintToString(c));
    TempDir dir;
    const Updated updated = RunUpdate(c, cases, dir);
    bool from_before = false;
    const std::optional<int> fewest = FewestChanges(c, &from_before);
    if (!fewest) {
      EXPECT_EQ(updated.run.status, 5) << updated.run.err;
      continue;
    }
    ASSERT_EQ(updated.run.status, 0) << updated.run.err;
    const Names now = Receivers(updated.pairs);
    EXPECT_TRUE(Keeps(c, now));
    EXPECT_EQ(Changes(c, now), *fewest);
    const Names named = GettingFromNewcomers(c, now);
    if (named.empty()) {
      ++kept;
      EXPECT_EQ(OfNewcomers(updated.run.err), "");
      continue;
    }
    ++warned;
    EXPECT_FALSE(from_before) << "an update could have kept the rule";
    std::string listed = '"' + named[0] + '"';
    if (named.size() > 1) listed += " and \"" + named[1] + '"';
    EXPECT_EQ(OfNewcomers(updated.run.err),
              "frostle-draw: warning: the rules leave no update in which "
              "someone from before gives to every newcomer: " +
                  listed +
                  (named.size() == 1 ? " gets from a newcomer\n"
                                     : " get from newcomers\n"));
  }
  // Both ends were seen often.
  EXPECT_GT(kept, 100);
  EXPECT_GT(warned, 10);
}

}  // namespace
}  // namespace frostle
