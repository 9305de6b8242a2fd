// SPDX-License-Identifier: MIT
// Updates of an earlier draw (--update), run as frostle-draw runs them.
#include "pairing/update.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "slips/slips.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"
#include "testing/update_test_util.h"

namespace frostle {
namespace {

// The party of 38 that found that a fresh draw changes everyone's pairs;
// one or two of them leave.
TEST(UpdateTest, TheGiverOfSomeoneGoneTakesTheirReceiver) {
  // The expected pairs are worked out here by walking the earlier draw, apart from the code under
  // test, and compared with what the update wrote.
  const Names party = Numbered(38);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Case c{Drawn(party, seed), party};
    // Odd seeds remove one person, even seeds two: seed 2 removes positions 14 and 25. The two
    // positions cannot coincide, because they differ by 4 * seed + 3, which is odd, while the
    // party's size is even.
    std::set<std::string> gone = {party[(seed * 7) % party.size()]};
    if (seed % 2 == 0) gone.insert(party[(seed * 11 + 3) % party.size()]);
    for (const std::string& name : gone) std::erase(c.names, name);
    SCOPED_TRACE(::testing::PrintToString(c) + " | seed " +
                 std::to_string(seed));
    TempDir dir;
    const Updated updated = RunUpdate(c, seed, dir);
    ASSERT_EQ(updated.run.status, 0) << updated.run.err;
    EXPECT_EQ(updated.run.err, "");
    // Each giver here gives to the first receiver still here along the
    // earlier ring.
    std::map<std::string, std::string> before;
    // A map from giver to receiver is enough because no name stands on two lines in this party.
    for (const auto& [giver, receiver] : c.earlier) before[giver] = receiver;
    Pairs expected;
    int changes = 0;
    bool to_themselves = false;
    for (const auto& [giver, receiver] : c.earlier) {
      if (gone.contains(giver)) continue;
      // If A gave to B and B to C, and B is gone, A now gives to C; if C is gone too, the walk
      // goes on to C's receiver. It ends at the latest at the giver, who is still here and on the
      // same ring.
      std::string next = receiver;
      while (gone.contains(next)) next = before[next];
      changes += next != receiver;
      to_themselves = to_themselves || next == giver;
      expected.emplace_back(giver, next);
    }
    if (!to_themselves) {
      EXPECT_EQ(updated.pairs, expected);
    } else {
      // A ring of two, or all of a ring but one gone: a giver alone with
      // nobody to give to takes someone else's receiver.
      EXPECT_TRUE(Keeps(c, Receivers(updated.pairs)));
      // A count of one means that only the lone giver changed, and taking someone else's receiver
      // makes that person change too. With a count of two, the other changed giver can serve as
      // the partner, so nothing is added.
      if (changes == 1) ++changes;
    }
    EXPECT_EQ(Changes(c, Receivers(updated.pairs)), changes);
    EXPECT_EQ(updated.run.out, Said(dir / "new.txt", changes, 0,
                                    NewlyGiving(c, Receivers(updated.pairs))));
  }
}

// One newcomer, or three.
TEST(UpdateTest, ANewcomerGoesBetweenAGiverChosenBySeedAndTheirReceiver) {
  const Names party = Numbered(38);
  // The earlier draw is the same for the whole test, so differences in who is chosen come from the
  // updates and not from the draw they start from.
  const Pairs earlier = Drawn(party, 1);
  std::set<std::string> chosen;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Case c{earlier, party};
    const Names newcomers =
        seed % 4 == 0 ? Names{"Nan", "Ned", "Nia"} : Names{"Nan"};
    for (const std::string& name : newcomers) {
      // The newcomer's place in the list varies with the seed and the name's second letter: for
      // seed 1, 'a' is 97, and 97 % 38 puts Nan at index 21.
      c.names.insert(c.names.begin() + (seed * name[1]) % c.names.size(), name);
    }
    SCOPED_TRACE(::testing::PrintToString(c) + " | seed " +
                 std::to_string(seed));
    TempDir dir;
    const Updated updated = RunUpdate(c, seed, dir);
    ASSERT_EQ(updated.run.status, 0) << updated.run.err;
    const int count = static_cast<int>(newcomers.size());
    // A newcomer accounts for two givers with a new receiver: the newcomer and the giver from
    // before who now gives to them. One newcomer makes 2, three make 6.
    EXPECT_EQ(updated.run.out, Said(dir / "new.txt", 2 * count, count,
                                    NewlyGiving(c, Receivers(updated.pairs))));
    std::map<std::string, std::string> now;
    for (const auto& [giver, receiver] : updated.pairs) now[giver] = receiver;
    std::set<std::string> given;
    // Only givers whose receiver changed are looked at. If one gave to R and now gives to Nan, Nan
    // must give to R, so the ring is merely opened at that point and closed again.
    for (const auto& [giver, receiver] : earlier) {
      if (now[giver] == receiver) continue;
      chosen.insert(giver);
      given.insert(now[giver]);
      EXPECT_EQ(now[now[giver]], receiver) << giver;
    }
    // Together with the count of changes, this shows that no newcomer gets from another newcomer:
    // the set holds only receivers of givers from before.
    EXPECT_EQ(given, std::set<std::string>(newcomers.begin(), newcomers.end()));
    // The same seed, the same bytes.
    const std::string first = ReadFileBytes(dir / "new.txt");
    ASSERT_EQ(RunUpdate(c, seed, dir).run.status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "new.txt"), first);
  }
  // The seed chooses the pairs, not the names' order.
  EXPECT_GE(chosen.size(), 20u);
}

// A tenth of a large party leaves and as many join: each newcomer is
// given to by a giver from before, and nobody else changes.
TEST(UpdateTest, ATenthOfALargePartyReplaced) {
  Case c{{}, Numbered(10000)};
  // The draw must come before the names are replaced, or the newcomers would already be part of
  // it.
  c.earlier = Drawn(c.names, 1);
  // This replaces every tenth name, indexes 9, 19 and so on to 9999, which makes 1000 people gone
  // and 1000 new.
  for (int k = 10; k <= 10000; k += 10) {
    c.names[k - 1] = "New " + std::to_string(k);
  }
  TempDir dir;
  const Updated updated = RunUpdate(c, 1, dir);
  ASSERT_EQ(updated.run.status, 0) << updated.run.err;
  EXPECT_TRUE(Keeps(c, Receivers(updated.pairs)));
  // 2000 is the 1000 newcomers plus the 1000 different givers from before needed to give to them.
  EXPECT_EQ(updated.run.out, Said(dir / "new.txt", 2000, 1000,
                                  NewlyGiving(c, Receivers(updated.pairs))));
}

// A draw of 200 couples who gave to each other, updated with --no-mutual
// as 10 people leave: each partner left alone changes, and one of each
// couple.
TEST(UpdateTest, NoMutualGivenLaterChangesOneOfEachTwo) {
  Case c;
  c.no_mutual = true;
  for (int k = 1; k <= 400; k += 2) {
    const std::string one = "P" + std::to_string(k);
    const std::string other = "P" + std::to_string(k + 1);
    c.earlier.insert(c.earlier.end(), {{one, other}, {other, one}});
    c.names.push_back(one);
    // The second partner is left out when their number is a multiple of 40: P40, P80 and so on to
    // P400, 10 in all. P39, for one, is then left without a receiver.
    if ((k + 1) % 40 != 0) c.names.push_back(other);
  }
  TempDir dir;
  const Updated updated = RunUpdate(c, 1, dir);
  ASSERT_EQ(updated.run.status, 0) << updated.run.err;
  EXPECT_TRUE(Keeps(c, Receivers(updated.pairs)));
  // The 10 left alone must change because their receiver is gone. The 190 whole couples each need
  // at least one change to stop giving to each other, so 200 is also the least possible.
  EXPECT_EQ(Changes(c, Receivers(updated.pairs)), 10 + 190);
}

TEST(UpdateTest, WritesSlipsOnlyForTheGiversWithANewReceiver) {
  // Anna stands on two lines, with Dirk and Cora as her receivers. Cora is gone and Finn is new,
  // so just one of Anna's two lines may change, and the code has to tell them apart by line and
  // not by name.
  const Case c{{{"Anna", "Dirk"},
                {"Bert", "Anna"},
                {"Cora", "Emma"},
                {"Dirk", "Anna"},
                {"Anna", "Cora"},
                {"Emma", "Bert"}},
               {"Anna", "Bert", "Dirk", "Anna", "Emma", "Finn"}};
  TempDir dir;
  const Updated updated = RunUpdate(c, 1, dir, {"--slips", dir / "slips"});
  ASSERT_EQ(updated.run.status, 0) << updated.run.err;
  SenderList senders;
  for (size_t i = 0; i < c.names.size(); ++i) senders.Append(c.names[i]);
  MemoryBudget budget(0);
  Charged charged(budget);
  // File names are worked out from the whole list of today's names and matched by index, since two
  // of the givers are called Anna.
  const std::vector<std::string> files = SlipFileNames(senders, charged);
  // The size also comes from the whole list, so the two slips written are as large as they would
  // be if everyone got one.
  const size_t size = SlipSize(senders);
  const auto had = HadOf(c);
  std::map<std::string, std::string> expected;
  for (size_t i = 0; i < had.size(); ++i) {
    // A newcomer had no receiver, and an empty optional equals no name, so Finn's slip is expected
    // without a case of its own.
    if (had[i] == updated.pairs[i].second) continue;
    expected[files[i]] = SlipText(c.names[i], updated.pairs[i].second, size);
  }
  // The second Anna, whose receiver left, gives to Finn, who takes the
  // place of the one gone.
  EXPECT_EQ(updated.pairs[3], Pair("Anna", "Finn"));
  EXPECT_EQ(updated.pairs[5], Pair("Finn", "Emma"));
  EXPECT_EQ(expected.size(), 2u);
  // The whole directory is compared, so a slip for a giver who kept their receiver would fail the
  // test.
  EXPECT_EQ(Tree(dir / "slips"), expected);
  EXPECT_EQ(updated.run.out,
            "Wrote the pairs to \"" + (dir / "new.txt") +
                "\"\nWrote 2 slips to \"" + (dir / "slips") +
                "\"\n2 givers have a new receiver, 1 of them a newcomer: "
                "\"Anna\", \"Finn\".\n");
}

// The usual update replaces the results it updates, all or nothing.
TEST(UpdateTest, UpdatesItsResultsInPlace) {
  // The same update is run three times: with the file system failing, with --no-clobber, and
  // plainly. The first two must leave the earlier results as they were, because the last run still
  // needs to read them.
  TempDir dir;
  const Names party = Numbered(10);
  WriteFileBytes(dir / "party.txt", NamesText(party));
  ASSERT_EQ(RunCli({"-s1", dir / "party.txt"}).status, 0);
  const std::string results = dir / "frostled-party.txt";
  const std::string earlier = ReadFileBytes(results);
  Names today = party;
  today.erase(today.begin() + 4);
  WriteFileBytes(dir / "party.txt", NamesText(today));
  // The results file is both what the update reads and where a draw of party.txt writes by
  // default, so no output option is needed.
  const Args update = {"-s2", "--update", results, dir / "party.txt"};
  {
    // Both renaming and linking to the results' name are made to fail, so neither way of putting
    // the new file in place can work. The block ends the faults before the later runs.
    FaultEnv env;
    env.Inject(FaultEnv::Fail(FaultEnv::Op::kRenameat2, "frostled-party.txt",
                              EIO, 1, FaultEnv::kAlways));
    env.Inject(
        FaultEnv::Fail(FaultEnv::Op::kLinkat, "frostled-party.txt", EIO));
    ScopedEnv scoped(env);
    const CliRun failed = RunCli(update);
    EXPECT_EQ(failed.status, 6) << failed.err;
  }
  // Comparing the whole directory shows two things at once: the earlier results kept their bytes,
  // and no half-finished temporary file stayed behind.
  EXPECT_EQ(Tree(dir.path()), (std::map<std::string, std::string>{
                                  {"party.txt", NamesText(today)},
                                  {"frostled-party.txt", earlier}}));
  Args no_clobber = update;
  no_clobber.insert(no_clobber.begin(), "--no-clobber");
  EXPECT_EQ(RunCli(no_clobber).status, 6);
  EXPECT_EQ(ReadFileBytes(results), earlier);
  const CliRun run = RunCli(update);
  ASSERT_EQ(run.status, 0) << run.err;
  const Case c{ResultPairs(earlier), today};
  EXPECT_EQ(
      run.out,
      Said(results, 1, 0,
           NewlyGiving(c, Receivers(ResultPairs(ReadFileBytes(results))))));
  // One change is enough because the giver of the one gone takes over their receiver. That would
  // not hold if the two had given to each other, so the number depends on the draw that -s1 makes.
  EXPECT_EQ(Changes(c, Receivers(ResultPairs(ReadFileBytes(results)))), 1);
}

// In args and err, OLD and NAMES stand for the paths of the earlier results and of the names file,
// which are known only once the temporary directory exists.
struct Refusal {
  const char* what;
  std::string earlier;  // "" for none
  Args args;
  int status;
  std::string err;
};

TEST(UpdateTest, RefusesWhatIsNotAnEarlierDrawOfTheNames) {
  // The statuses differ by kind: 3 for a file that cannot be opened, 4 for content that does not
  // fit, 2 for options that contradict each other. In "no_tab" the blank line is counted, which
  // makes the faulty line number 4.
  const Refusal cases[] = {
      {"missing",
       "",
       {"--update", "OLD"},
       3,
       "\"OLD\": No such file or directory"},
      {"the_names_file",
       "",
       {"--update", "NAMES"},
       4,
       "\"NAMES\": Not a results file: its first line is not "
       "\"Sender<TAB>Receiver\""},
      {"empty",
       "\n \n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a results file: it is empty"},
      {"no_tab",
       "Sender\tReceiver\nAnna\tBert\n\nBert Anna\n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a results file: line 4: no tab between a giver and a "
       "receiver"},
      {"receives_only",
       "Sender\tReceiver\nAnna\tDan\nBert\tAnna\n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a draw of \"NAMES\": \"Dan\" receives but never gives"},
      {"gives_twice",
       "Sender\tReceiver\nAnna\tBert\nBert\tAnna\nAnna\tBert\n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a draw of \"NAMES\": \"Anna\" gives 2 times but "
       "receives once"},
      {"nobody_in_common",
       "Sender\tReceiver\nXena\tYves\nYves\tXena\n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a draw of \"NAMES\": nobody in it is among the names"},
      {"also_avoided",
       "Sender\tReceiver\nAnna\tBert\nBert\tCora\nCora\tAnna\n",
       {"--avoid", "OLD", "--update", "OLD"},
       2,
       "\"OLD\" is also an --avoid file: no pair of it could stay"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir / "names.txt", "Anna\nBert\nCora\n");
    // An empty text means that no file is written, which is what "missing" needs. The "empty" case
    // therefore holds blank lines instead of nothing.
    if (!c.earlier.empty()) WriteFileBytes(dir / "old.txt", c.earlier);
    const std::vector<PathFor> paths = {{"OLD", dir / "old.txt"},
                                        {"NAMES", dir / "names.txt"}};
    Args args;
    // The arguments and the expected error go through the same replacement, so the message must
    // name a file just as the command line did.
    for (const std::string& arg : c.args) args.push_back(WithPaths(arg, paths));
    args.push_back(dir / "names.txt");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "frostle-draw: " + WithPaths(c.err, paths) + "\n");
    // A refusal must come before anything is written: no results file, and nothing on stdout.
    EXPECT_FALSE(PathExists(dir / "frostled-names.txt"));
  }
}

}  // namespace
}  // namespace frostle
