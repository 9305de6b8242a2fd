// SPDX-License-Identifier: MIT
// frostle-draw --check: reads and warns as a draw does, draws and writes
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/random_source.h"
#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;

// One row describes a single party: the files to write, the arguments, and the one exit status
// that the check and the real draw must both give. avoid and households come last with defaults,
// so rows that need neither can stop at status.
struct CheckCase {
  const char* what;
  std::string names;  // "" for no names file
  Args args;          // before the names file; AVOID and HOUSEHOLDS stand
                      // for files holding avoid and households
  int status;
  std::string avoid = "";
  std::string households = "";
};

// gtest prints a parameter through this when a case fails, so the report shows the case's name.
std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
  return out << c.what;
}

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

// Runs the same arguments twice, first with --check and then as a draw, and compares the two. The
// check goes first because the draw writes files and would spoil the comparison of the folder.
TEST_P(CheckTest, EndsAsADrawWouldWithoutDrawingOrWriting) {
  const CheckCase& c = GetParam();
  TempDir dir;
  if (!c.names.empty()) WriteFileBytes(dir / "party.txt", c.names);
  if (!c.avoid.empty()) WriteFileBytes(dir / "avoid.txt", c.avoid);
  if (!c.households.empty())
    WriteFileBytes(dir / "households.txt", c.households);
  Args args;
  for (const std::string& arg : c.args) {
    args.push_back(WithPaths(arg, {{"AVOID", dir / "avoid.txt"},
                                   {"HOUSEHOLDS", dir / "households.txt"}}));
  }
  // Passed even when the file was not written: that is how the no_file row reaches status 3.
  args.push_back(dir / "party.txt");
  const auto before = Tree(dir.path());
  SeedRandomSource(5);
  // Takes the first number of seed 5, then seeds again, so the generator stands at its start when
  // the check runs. If the check drew even one number, the next one taken would differ from
  // first_number.
  const uint32_t first_number = RandomSource()();
  SeedRandomSource(5);
  CliRun check;
  {
    // Installed only for this block, so the calls counted are those of the check and not of the
    // draw below.
    FaultEnv env;
    ScopedEnv scoped(env);
    Args checking = args;
    checking.insert(checking.begin(), "--check");
    check = RunCli(checking);
    EXPECT_EQ(Changes(env), 0u);
    // At most the numbers of a search that decides: no seed for a draw.
    EXPECT_LE(env.CallsOf(FaultEnv::Op::kGetRandom).size(), 1u);
  }
  // Read before the draw below, so that only the check can have moved the generator on.
  EXPECT_EQ(RandomSource()(), first_number) << "the check drew numbers";
  EXPECT_EQ(Tree(dir.path()), before);
  args.insert(args.begin(), "-s1");
  const CliRun draw = RunCli(args);
  EXPECT_EQ(check.status, c.status);
  EXPECT_EQ(draw.status, c.status);
  EXPECT_EQ(check.err, draw.err);
  if (c.status == 0) {
    // Counts lines, so a passing row must end each name with a newline. The warned row expects 4:
    // its "Name" line and its second Anna count too.
    const size_t names = std::count(c.names.begin(), c.names.end(), '\n');
    EXPECT_EQ(check.out,
              "A draw is possible: " + std::to_string(names) + " names.\n");
  } else {
    EXPECT_EQ(check.out, "");
    EXPECT_NE(check.err, "");
  }
}

// The rows with status 5 have readable input but no pairing. In one_name_on_most_lines two Annas
// share a single Bert; in avoided_too_much Anna may give to neither of the others; in
// a_household_too_large three people have only Dora left to give to. The rows that pass also show
// that zed and Ed, who are not in the names file, do no harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTest,
    ::testing::Values(
        CheckCase{"possible", "Anna\nBert\nCora\n", {}, 0},
        CheckCase{"warned", "Name\nAnna\nBert\nAnna\n", {}, 0},
        CheckCase{"one_name_on_most_lines", "Anna\nBert\nAnna\n", {}, 5},
        CheckCase{"no_mutual_two", "Anna\nBert\n", {"--no-mutual"}, 5},
        CheckCase{"avoided",
                  "Anna\nBert\nCora\n",
                  {"--avoid", "AVOID"},
                  0,
                  "Anna\tBert\nzed\tAnna\n"},
        CheckCase{"avoided_too_much",
                  "Anna\nBert\nCora\n",
                  {"--avoid", "AVOID"},
                  5,
                  "Anna\tBert\nAnna\tCora\n"},
        CheckCase{"households",
                  "Anna\nBert\nCora\nDora\n",
                  {"--households", "HOUSEHOLDS", "--no-mutual"},
                  0,
                  "",
                  "Anna\tBert\nCora\tDora\tEd\n"},
        CheckCase{"a_household_too_large",
                  "Anna\nBert\nCora\nDora\n",
                  {"--households", "HOUSEHOLDS"},
                  5,
                  "",
                  "Anna\tBert\tCora\n"},
        CheckCase{"avoid_file_refused",
                  "Anna\nBert\n",
                  {"--avoid", "AVOID"},
                  4,
                  "Anna Bert\n"},
        CheckCase{"results_file", "Sender\tReceiver\nAnna\tBert\n", {}, 4},
        CheckCase{"one_name", "Anna\n", {}, 4},
        CheckCase{"no_file", "", {}, 3}),
    [](const auto& info) { return std::string(info.param.what); });

// The folder given to -o does not exist, and the check still ends with 0. The unchanged tree shows
// that no slips folder was made and that the earlier results kept their bytes.
TEST(CheckTest, TakesTheOutputOptionsAndLeavesThemAside) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\n");
  WriteFileBytes(dir / "frostled-party.txt", "sent already");
  const auto before = Tree(dir.path());
  const CliRun run = RunCli({"--check", "--no-clobber", "--show-seed", "-s",
                             "5", "--slips", dir / "slips", "-o",
                             dir / "no/such/folder.txt", dir / "party.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "A draw is possible: 3 names.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Tree(dir.path()), before);
}

}  // namespace
}  // namespace frostle
