// SPDX-License-Identifier: MIT
// Draws with --households, run as frostle-draw runs them.
#include "rules/households.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "testing/cli_test_util.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;
using NamePairs = std::set<std::pair<std::string, std::string>>;

// A family of four, two couples (one of them sharing Emma with Jane's
// household) and someone alone; a spreadsheet's empty cells after Hedy.
const char kParty[] =
    "Alma\nBert\nCora\nDirk\nEmma\nFinn\nGus\nHedy\nIvan\nJane\n";
// The two tabs after Hedy are empty cells; the runs below expect no warning of them.
const char kHouseholds[] =
    "Alma\tBert\tCora\tDirk\nEmma\tFinn\nGus\tHedy\t\t\nJane\tEmma\n";
// The households of kHouseholds once more, for the checks; the two must be changed together. Emma
// is in two of them, which keeps Jane and Finn apart from her but not from each other.
const std::vector<std::vector<std::string>> kLivingTogether = {
    {"Alma", "Bert", "Cora", "Dirk"},
    {"Emma", "Finn"},
    {"Gus", "Hedy"},
    {"Jane", "Emma"}};

// Every pair of two people of one household, both ways.
NamePairs WithinHouseholds() {
  // Both orders are made: 4 * 3 = 12 pairs for the family of four and 2 for each of the other
  // three households, 18 in all.
  NamePairs pairs;
  for (const auto& household : kLivingTogether) {
    for (const std::string& giver : household) {
      for (const std::string& receiver : household) {
        if (giver != receiver) pairs.insert({giver, receiver});
      }
    }
  }
  return pairs;
}

TEST(HouseholdsDrawTest, NobodyGivesWithinTheirHouseholdsOverManySeeds) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kParty);
  WriteFileBytes(dir / "households.txt", kHouseholds);
  // The same pairs typed twice into an avoid file.
  std::string avoid;
  for (const auto& [giver, receiver] : WithinHouseholds()) {
    avoid += giver + '\t' + receiver + '\n';
  }
  WriteFileBytes(dir / "avoid.txt", avoid);
  const NamePairs within = WithinHouseholds();
  for (const bool no_mutual : {false, true}) {
    // Set once some draw pairs Jane with Finn. If a shared member joined two households, that
    // could not happen under any seed, and the check after the loop would fail.
    bool jane_and_finn = false;
    for (int seed = 1; seed <= 150; ++seed) {
      SCOPED_TRACE(std::to_string(seed) + (no_mutual ? " --no-mutual" : ""));
      Args args = {"-s", std::to_string(seed), "--households",
                   dir / "households.txt", dir / "party.txt"};
      if (no_mutual) args.insert(args.begin(), "--no-mutual");
      const CliRun run = RunCli(args);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      const std::string results = ReadFileBytes(dir / "frostled-party.txt");
      const NamePairs pairs = ResultPairSet(results);
      // Ten names, each on one line, so ten different givers; fewer pairs would mean a lost line.
      EXPECT_EQ(pairs.size(), 10u);
      for (const auto& pair : pairs) {
        EXPECT_FALSE(within.contains(pair)) << pair.first << '>' << pair.second;
        if (no_mutual) {
          EXPECT_FALSE(pairs.contains({pair.second, pair.first}))
              << pair.first << '>' << pair.second;
        }
      }
      // Jane's household and Emma's other one are not one household.
      jane_and_finn = jane_and_finn || pairs.contains({"Jane", "Finn"}) ||
                      pairs.contains({"Finn", "Jane"});
      // The same draw as with every pair typed twice.
      const auto option = std::find(args.begin(), args.end(), "--households");
      // The entry after "--households" is its file, so both are replaced in place. The iterator
      // was found after --no-mutual was inserted, which would have made an earlier one invalid.
      // This run writes to the path that results was read from.
      option[0] = "--avoid";
      option[1] = dir / "avoid.txt";
      ASSERT_EQ(RunCli(args).status, 0);
      EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"), results);
    }
    EXPECT_TRUE(jane_and_finn);
  }
}

TEST(HouseholdsDrawTest, NamesTheHouseholdThatLeavesNoPairing) {
  std::string twenty;
  for (int k = 1; k <= 20; ++k) twenty += "P" + std::to_string(k) + "\n";
  std::string twelve;
  for (int k = 1; k <= 12; ++k) twelve += "P" + std::to_string(k) + "\t";
  // A household fails when it holds more than half of the lines: in the first case Anna stands on
  // three, Bert and Cora on two each, 7 of 12, which leaves 5 receivers for 7 givers. Exactly
  // half, 2 of 4, still works. A member typed twice counts once, or 3 of 4 would fail.
  const struct {
    const char* what;
    std::string names;
    std::string households;
    std::string why;  // "" when a draw is possible
  } cases[] = {
      {"seven of twelve lines",
       "Anna\nBert\nCora\nAnna\nDora\nBert\nEd\nAnna\nFay\nCora\nGus\nHal\n",
       "Dora\tEd\nAnna\tBert\tCora\n",
       "the household \"Anna\", \"Bert\", \"Cora\" holds 7 of 12 names: split "
       "the household, or invite more people"},
      {"a couple alone", "Anna\nBert\n", "Anna\tBert\n",
       "the household \"Anna\", \"Bert\" holds 2 of 2 names: split the "
       "household, or invite more people"},
      {"half of the lines", "Anna\nBert\nCora\nDora\n", "Anna\tBert\n", ""},
      {"a member named twice", "Anna\nBert\nCora\nDora\n", "Anna\tBert\tAnna\n",
       ""},
      {"a large household shortened", twenty, twelve + "\n",
       "the household \"P1\", \"P2\", \"P3\", \"P4\", \"P5\", \"P6\", \"P7\", "
       "\"P8\", \"P9\", \"P10\" and 2 more holds 12 of 20 names: split the "
       "household, or invite more people"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir / "party.txt", c.names);
    WriteFileBytes(dir / "households.txt", c.households);
    const CliRun run = RunCli(
        {"-s1", "--households", dir / "households.txt", dir / "party.txt"});
    if (c.why.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 5);
    // The search starts before the final line end, so it finds the end of the line before the
    // last. With a single line rfind gives npos, and npos + 1 is 0, which takes the whole text.
    const std::string last =
        run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
    EXPECT_EQ(last, "frostle-draw: \"" + (dir / "party.txt") +
                        "\": No pairing is possible: " + c.why + "\n")
        << run.err;
    EXPECT_FALSE(PathExists(dir / "frostled-party.txt"));
  }
}

// The prefix goes after the last slash or backslash, so the directory stays as it is; a path that
// ends in a slash gets the prefix alone.
TEST(HouseholdsPathTest, PutsTheHouseholdsFileBesideTheNamesFile) {
  const struct {
    std::string names, households;
  } cases[] = {
      {"party.txt", "households-party.txt"},
      {"/home/ann/party.txt", "/home/ann/households-party.txt"},
      {"C:\\party\\2026.txt", "C:\\party\\households-2026.txt"},
      {"dir/", "dir/households-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HouseholdsPathFor(c.names), c.households) << c.names;
  }
}

TEST(HouseholdsDrawTest, TellsOfAHouseholdsFileBesideThatIsNotRead) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\nDora\n");
  WriteFileBytes(dir / "households-party.txt", "Anna\tBert\n");
  const std::string said = "frostle-draw: warning: \"" +
                           (dir / "households-party.txt") +
                           "\" is not read; give it with --households to "
                           "keep its households apart\n";
  // A draw and a check both warn of the file beside; once the same file is given with
  // --households, nothing is said.
  EXPECT_EQ(RunCli({"-s1", dir / "party.txt"}).err, said);
  EXPECT_EQ(RunCli({"--check", dir / "party.txt"}).err, said);
  EXPECT_EQ(RunCli({"-s1", "--households", dir / "households-party.txt",
                    dir / "party.txt"})
                .err,
            "");
}

}  // namespace
}  // namespace frostle
