// SPDX-License-Identifier: MIT
// frostle-draw's draw past the window's 50 passes: it never fails a
// possible draw, draws fairly where the passes give out, and says why when
// a draw is impossible or cannot be decided.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_draw.h"
#include "draw/random_source.h"
#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/party_shapes.h"
#include "testing/party_test_util.h"
#include "testing/silent_reporter.h"

namespace frostle {
namespace {

// The results that the window's draw writes for names with seed, or
// nullopt when its 50 passes find nothing.
std::optional<std::string> WindowResults(const std::string& names,
                                         uint32_t seed) {
  SilentReporter silent;
  TempDir dir;
  WriteFileBytes(dir / "names", names);
  SeedRandomSource(seed);
  if (RunDraw(dir / "names", silent) != DrawOutcome::Completed) {
    return std::nullopt;
  }
  return ReadFileBytes(dir / "frostled-names");
}

// The receivers of a results file, in order.
Names ReceiversOf(const std::string& results) {
  Names receivers;
  std::istringstream lines(results);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    receivers.push_back(line.substr(line.find('\t') + 1));
  }
  return receivers;
}

// "Anna" on four of nine lines: the window's 50 passes often find
// nothing, though pairings abound. Every seed draws; where the window
// drew, the same pairs.
TEST(PairingCliTest, APlainDrawNeverFailsAPossibleDraw) {
  const PartyShape party{
      "anna_on_four_of_nine",
      {"Anna", "Bert", "Anna", "Carl", "Anna", "Dora", "Emil", "Anna", "Fay"},
      {},
      false};
  TempDir dir;
  WriteFileBytes(dir / "party.txt", party.NamesText());
  int beyond = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const CliRun run = RunCli({"-s", std::to_string(seed), dir / "party.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string results = ReadFileBytes(dir / "frostled-party.txt");
    EXPECT_TRUE(Keeps(party, ReceiversOf(results))) << results;
    const std::optional<std::string> window =
        WindowResults(party.NamesText(), seed);
    if (window) {
      EXPECT_EQ(results, *window);
    } else {
      ++beyond;
    }
  }
  EXPECT_GE(beyond, 4) << "the window's draw should fail for a few seeds";
}

// Twelve people in a circle, each tied to its neighbours and two across,
// with --no-mutual: a few pairings in hundreds of millions of
// arrangements, which the passes never meet. Each pairing is drawn about
// as often as any other.
TEST(PairingCliTest, DrawsFairlyWhereThePassesGiveOut) {
  const std::vector<PartyShape> parties = SmallTightParties();
  const PartyShape& party = parties.back();
  ASSERT_EQ(party.what, "circle_of_12");
  std::map<Names, int> drawn;
  EachPairing(party, [&](const Names& receivers) {
    drawn[receivers] = 0;
    return true;
  });
  ASSERT_GE(drawn.size(), 2u);
  ASSERT_LE(drawn.size(), 20u);
  TempDir dir;
  WriteFileBytes(dir / "party.txt", party.NamesText());
  WriteFileBytes(dir / "avoid.txt", party.AvoidText());
  const int draws = 200 * static_cast<int>(drawn.size());
  for (int seed = 1; seed <= draws; ++seed) {
    const CliRun run =
        RunCli({"-s", std::to_string(seed), "--no-mutual", "--avoid",
                dir / "avoid.txt", dir / "party.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto found =
        drawn.find(ReceiversOf(ReadFileBytes(dir / "frostled-party.txt")));
    ASSERT_NE(found, drawn.end());
    ++found->second;
  }
  const double mean = double(draws) / drawn.size();
  for (const auto& [receivers, count] : drawn) {
    EXPECT_LE(count, 1.25 * mean) << ::testing::PrintToString(receivers);
    EXPECT_GE(count, 0.8 * mean) << ::testing::PrintToString(receivers);
  }
}

// An Env whose searches may take steps steps only.
class FewStepsEnv : public FaultEnv {
 public:
  explicit FewStepsEnv(uint64_t steps) : steps_(steps) {}
  uint64_t SearchSteps() override { return steps_; }

 private:
  uint64_t steps_;
};

struct RefusalCase {
  const char* what;
  PartyShape party;
  uint64_t steps;
  std::string err;  // NAMES for the names file's path
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.what;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// A draw that is impossible, or that cannot be decided within the steps
// of its search, ends before any pass with exit status 5 and one line
// that says so, naming the people.
TEST_P(RefusalTest, EndsWithStatusFiveAndWhy) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "party.txt", c.party.NamesText());
  WriteFileBytes(dir / "avoid.txt", c.party.AvoidText());
  FewStepsEnv env(c.steps);
  ScopedEnv scoped(env);
  std::vector<std::string> args = {"-s1", "--avoid", dir / "avoid.txt",
                                   dir / "party.txt"};
  if (c.party.no_mutual) args.insert(args.begin(), "--no-mutual");
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err, WithPaths(c.err, {{"NAMES", dir / "party.txt"}}));
  EXPECT_FALSE(PathExists(dir / "frostled-party.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        RefusalCase{"only_get_from_each_other", OnlyEachOther(30, true),
                    uint64_t{1} << 30,
                    "frostle-draw: \"NAMES\": No pairing is possible: \"P1\" "
                    "and \"P2\" could only get from each other "
                    "(--no-mutual)\n"},
        RefusalCase{"the_search_proves_it", TrianglesJoinedByAPath(3, true),
                    uint64_t{1} << 30,
                    "frostle-draw: \"NAMES\": No pairing is possible: every "
                    "pairing of \"P1\", \"P2\", \"P3\" and 6 others has two "
                    "of them giving to each other (--no-mutual)\n"},
        RefusalCase{"the_search_gives_up", TrianglesJoinedByAPath(3, true), 10,
                    "frostle-draw: \"NAMES\": Could not decide whether a "
                    "pairing is possible: the search gave up on \"P1\", "
                    "\"P2\", \"P3\" and 6 others: let them give to more "
                    "people (fewer avoid lines), or leave out --no-mutual\n"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace frostle
