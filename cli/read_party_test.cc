// SPDX-License-Identifier: MIT
#include "cli/read_party.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/cli_test_util.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;

// The options of args, for the names file party.txt in dir.
CliOptions OptionsOf(Args args, const TempDir& dir) {
  for (std::string& arg : args) arg = InDir(arg, dir);
  args.push_back(dir / "party.txt");
  ParsedArgs parsed = ParseArgs(args);
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed parse is recorded
  // here and value_or keeps the next line from reading an empty optional.
  EXPECT_TRUE(parsed.options) << parsed.error;
  return parsed.options.value_or(CliOptions{});
}

// A plain draw compares names; only the options that need people make
// them, with their exclusions, and decide the pairing before any draw.
TEST(ReadPartyTest, MakesPeopleOnlyForTheOptionsThatNeedThem) {
  const struct {
    Args args;
    bool people;
  } cases[] = {
      {{}, false},
      {{"--slips", "DIR/slips"}, false},
      {{"--no-mutual"}, true},
      {{"--avoid", "DIR/last.txt"}, true},
      {{"--households", "DIR/last.txt"}, true},
      {{"--check"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TempDir dir;
    WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\nDora\n");
    // The same line serves as avoid file and as households file. Even with Anna and Bert kept
    // apart both ways, four names leave a pairing: Anna to Cora, Bert to Dora, Cora to Anna and
    // Dora to Bert.
    WriteFileBytes(dir / "last.txt", "Anna\tBert\n");
    const CliOptions options = OptionsOf(c.args, dir);
    std::ostringstream out, err;
    RunMessages messages(out, err, false);
    RunParty party;
    ASSERT_EQ(ReadTheNames(options, messages, party), kGoOn);
    ASSERT_EQ(ReadTheExclusions(options, messages, party), kGoOn);
    ASSERT_EQ(DecideThePairing(options, Seed::Number(1), messages, party),
              kGoOn);
    EXPECT_EQ(party.senders.size(), 4);
    // These three go together: without people the later steps return early, making neither
    // exclusions nor a pairing.
    EXPECT_EQ(party.people.has_value(), c.people);
    EXPECT_EQ(party.exclusions.has_value(), c.people);
    EXPECT_EQ(party.pairing.has_value(), c.people);
    EXPECT_EQ(err.str(), "");
  }
}

TEST(ReadPartyTest, RefusesAnEarlierDrawThatIsAnAvoidFileByAnotherName) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\n");
  WriteFileBytes(dir / "last.txt", "Sender\tReceiver\nAnna\tBert\n");
  // A hard link gives the same file a second name, so comparing the two paths would not show that
  // both options mean one file.
  ASSERT_EQ(::link((dir / "last.txt").c_str(), (dir / "old.txt").c_str()), 0);
  const CliOptions options =
      OptionsOf({"--avoid", "DIR/last.txt", "--update", "DIR/old.txt"}, dir);
  std::ostringstream out, err;
  RunMessages messages(out, err, false);
  RunParty party;
  ASSERT_EQ(ReadTheNames(options, messages, party), kGoOn);
  ASSERT_EQ(ReadTheExclusions(options, messages, party), kGoOn);
  EXPECT_EQ(ReadTheEarlierDraw(options, messages, party), kUsage);
  EXPECT_EQ(err.str(), InDir("frostle-draw: \"DIR/old.txt\" is also an "
                             "--avoid file: no pair of it could stay\n",
                             dir));
  // The refusal comes before anything of the earlier draw is put into party.
  EXPECT_FALSE(party.earlier);
}

}  // namespace
}  // namespace frostle
