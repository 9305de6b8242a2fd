// SPDX-License-Identifier: MIT
#include "cli/draw_cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_draw.h"
#include "draw/draw_pairs.h"
#include "draw/random_source.h"
#include "draw/version.h"
#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/silent_reporter.h"
#include "testing/small_memory.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;

// The results that the window's draw writes for names with seed, a long
// seed too.
std::string WindowResults(std::string_view names, const Seed& seed) {
  SilentReporter silent;
  TempDir dir;
  WriteFileBytes(dir / "names", names);
  // The random source is shared state and not an argument of RunDraw, so it must be seeded before
  // the draw starts; seeded later, the draw would not depend on seed.
  SeedRandomSource(seed);
  // EXPECT and not ASSERT, since a GoogleTest ASSERT returns without a value and cannot stand in a
  // function that returns a string.
  EXPECT_EQ(RunDraw(dir / "names", silent), DrawOutcome::Completed);
  return ReadFileBytes(dir / "frostled-names");
}

// The results that the window's draw writes for names with the number seed.
std::string WindowResults(std::string_view names, uint32_t seed) {
  return WindowResults(names, Seed::Number(seed));
}

// The pairs of a results file, "giver>receiver", without the header.
std::set<std::string> Pairs(const std::string& results) {
  // As a set, the pairs compare without regard to line order, and two lines with the same giver
  // and receiver count once.
  std::set<std::string> pairs;
  std::istringstream lines(results);
  std::string line;
  // Reads the header and drops it; the loop below then starts at the first pair.
  std::getline(lines, line);
  // "Anna\tBert" becomes "Anna>Bert". A line without a tab makes find return npos and replace
  // throw std::out_of_range, so a malformed results file fails the test instead of passing
  // unnoticed.
  while (std::getline(lines, line))
    pairs.insert(line.replace(line.find('\t'), 1, ">"));
  return pairs;
}

TEST(DrawCliTest, WritesTheWindowsDrawForTheSameSeed) {
  // The last seed is 2^32 - 1, the largest that a uint32_t holds, so a seed parsed into a narrower
  // or signed type would show here.
  for (uint32_t seed : {1u, 6u, 4294967295u}) {
    SCOPED_TRACE(seed);
    TempDir dir;
    WriteFileBytes(dir / "party.txt", kFiveNames);
    const CliRun run =
        RunCli({"--seed", std::to_string(seed), dir / "party.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Wrote the pairs to \"" + (dir / "frostled-party.txt") + "\"\n");
    // Without --show-seed and with no name repeated, a good run leaves standard error empty.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
              WindowResults(kFiveNames, seed));
  }
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  ASSERT_EQ(RunCli({"-s1", dir / "party.txt"}).status, 0);
  // Compared with fixed bytes and not with WindowResults: a change that altered both draws in the
  // same way would pass the loop above, but not this.
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"), kSeedOneResults);
}

// One row of the table below: a scene, a command line, and the exact status and standard error it
// must give. The scene is a plain function pointer, so its lambda cannot capture and gets all it
// needs from dir.
struct MessageCase {
  const char* what;
  // Sets the scene in dir, with NAMES for dir/names.txt, and gives the
  // arguments; RESULTS stands for dir/frostled-names.txt.
  void (*scene)(const TempDir& dir);
  Args args;
  int status;
  std::string err;
};

// GoogleTest finds this operator when it prints a parameter, so a failure shows the case's name
// rather than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const MessageCase& c) {
  return out << c.what;
}

// What the placeholders of a MessageCase stand for.
std::vector<PathFor> PathsIn(const TempDir& dir) {
  return {{"RESULTS", dir / "frostled-names.txt"},
          {"NAMES", dir / "names.txt"},
          {"DIR", dir.path()}};
}

// Empty, since each case makes its own folder; it only ties TEST_P to the parameter type.
class DrawCliMessageTest : public ::testing::TestWithParam<MessageCase> {};

// Runs one row: sets the scene, puts real paths into the arguments and the expected message, and
// compares the whole of both streams. Standard output must stay empty, as each row ends before a
// draw is announced.
TEST_P(DrawCliMessageTest, NamesTheFileAndTheCauseInOneLine) {
  const MessageCase& c = GetParam();
  TempDir dir;
  // An ASSERT that fails inside a scene returns from the scene only; the test goes on, but the
  // failure is still recorded.
  c.scene(dir);
  Args args;
  for (const std::string& arg : c.args) {
    args.push_back(WithPaths(arg, PathsIn(dir)));
  }
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, WithPaths(c.err, PathsIn(dir)));
}

// Writes the file that NAMES stands for. The scenes that fail late need it valid, or the run would
// end at reading the names.
void Names(const TempDir& dir, const char* names) {
  WriteFileBytes(dir / "names.txt", names);
}

// The rows go roughly in the order in which a run can fail: arguments, opening, reading, pairing,
// then outputs. In one_name_on_most_lines the two Annas need two receivers who are not Anna, but
// the three lines hold only Bert, so no pairing exists. The lambda at the end turns each what into
// a test name, so what must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawCliMessageTest,
    ::testing::Values(
        MessageCase{"wrong_argument",
                    [](const TempDir&) {},
                    {"--bogus"},
                    2,
                    "frostle-draw: unrecognized option '--bogus'\n"
                    "Try 'frostle-draw --help' for more information.\n"},
        MessageCase{"empty_path",
                    [](const TempDir&) {},
                    {""},
                    2,
                    "frostle-draw: the names file's path is empty\n"},
        MessageCase{"missing_file",
                    [](const TempDir&) {},
                    {"NAMES"},
                    3,
                    "frostle-draw: \"NAMES\": No such file or directory\n"},
        MessageCase{"below_a_file",
                    [](const TempDir& d) { Names(d, "A\nB\n"); },
                    {"NAMES/more"},
                    3,
                    "frostle-draw: \"NAMES/more\": Not a directory\n"},
        MessageCase{"a_folder",
                    [](const TempDir& d) {
                      // A folder gives status 1, a failed read, where a missing file gives 3, a
                      // failed open.
                      ASSERT_EQ(::mkdir((d / "names.txt").c_str(), 0755), 0);
                    },
                    {"NAMES"},
                    1,
                    "frostle-draw: Cannot read \"NAMES\": Is a directory\n"},
        MessageCase{"no_names",
                    [](const TempDir& d) { Names(d, " \n\t\n"); },
                    {"NAMES"},
                    4,
                    "frostle-draw: \"NAMES\": No names\n"},
        MessageCase{"one_name",
                    [](const TempDir& d) { Names(d, "\nAnna \n"); },
                    {"NAMES"},
                    4,
                    "frostle-draw: \"NAMES\": Only one name, \"Anna\"; a "
                    "draw needs two\n"},
        MessageCase{
            "one_name_on_most_lines",
            [](const TempDir& d) { Names(d, "Anna\nBert\nAnna\n"); },
            {"NAMES"},
            5,
            "frostle-draw: warning: \"Anna\" is on lines 1 and 3: "
            "gives and receives once for each line, never to "
            "\"Anna\"\n"
            "frostle-draw: \"NAMES\": No pairing is possible: \"Anna\" is "
            "2 of the 3 names\n"},
        MessageCase{"exclusions_too_tight",
                    [](const TempDir& d) { Names(d, "Anna\nBert\n"); },
                    {"--no-mutual", "NAMES"},
                    5,
                    "frostle-draw: \"NAMES\": No pairing is possible: \"Anna\" "
                    "and \"Bert\" could only give to each other "
                    "(--no-mutual)\n"},
        MessageCase{"results_path_a_folder",
                    [](const TempDir& d) {
                      // Two names that can be paired take the run past reading and pairing to the
                      // check of the outputs, which is what this case is about.
                      Names(d, "Anna\nBert\n");
                      ASSERT_EQ(
                          ::mkdir((d / "frostled-names.txt").c_str(), 0755), 0);
                    },
                    {"NAMES"},
                    6,
                    "frostle-draw: \"RESULTS\": Is a directory\n"},
        MessageCase{"results_path_a_link",
                    [](const TempDir& d) {
                      Names(d, "Anna\nBert\n");
                      // The link's target is relative to its own folder, so it points at the names
                      // file itself: a run that followed it would write the results over the
                      // names.
                      ASSERT_EQ(::symlink("names.txt",
                                          (d / "frostled-names.txt").c_str()),
                                0);
                    },
                    {"NAMES"},
                    6,
                    "frostle-draw: \"RESULTS\": A symbolic link, which is "
                    "not followed\n"},
        MessageCase{"no_clobber",
                    [](const TempDir& d) {
                      Names(d, "Anna\nBert\n");
                      // The content does not matter here, only that something exists at the
                      // results path; that it is kept is tested on its own below.
                      WriteFileBytes(d / "frostled-names.txt", "sent already");
                    },
                    {"--no-clobber", "NAMES"},
                    6,
                    "frostle-draw: \"RESULTS\": Exists already; not "
                    "replaced (--no-clobber)\n"},
        MessageCase{
            "avoid_file_missing",
            [](const TempDir& d) { Names(d, "Anna\nBert\n"); },
            {"--avoid", "DIR/old.txt", "NAMES"},
            3,
            "frostle-draw: \"DIR/old.txt\": No such file or directory\n"},
        MessageCase{"slips_folder_a_file",
                    [](const TempDir& d) { Names(d, "Anna\nBert\n"); },
                    {"--slips", "NAMES", "NAMES"},
                    6,
                    "frostle-draw: \"NAMES\": Not a directory\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DrawCliTest, KeepsTheResultsFileWithNoClobberAndReplacesItWithout) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  WriteFileBytes(dir / "frostled-party.txt", "sent already");
  // The refused run comes first, while the old content is still there to be kept. The second run
  // differs only in leaving out --no-clobber, so the option alone accounts for the difference.
  EXPECT_EQ(RunCli({"--no-clobber", "-s1", dir / "party.txt"}).status, 6);
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"), "sent already");
  EXPECT_EQ(RunCli({"-s1", dir / "party.txt"}).status, 0);
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
            WindowResults(kFiveNames, 1));
}

TEST(DrawCliTest, WarnsOnceOfEachRepeatedNameAndDrawsAsTheWindowDoes) {
  TempDir dir;
  // The empty fourth line is no name but still counts in the numbering: Anna is on 1, 3 and 8, and
  // Bert on 2 and 7. Skipping it uncounted would report 7 and 6 for their last lines.
  const std::string names = "Anna\nBert\nAnna\n\nCarl\nDora\nBert\nAnna\nEd\n";
  WriteFileBytes(dir / "party.txt", names);
  const CliRun run = RunCli({"-s", "3", dir / "party.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "frostle-draw: warning: \"Anna\" is on lines 1, 3 and 8: gives "
            "and receives once for each line, never to \"Anna\"\n"
            "frostle-draw: warning: \"Bert\" is on lines 2 and 7: gives and "
            "receives once for each line, never to \"Bert\"\n");
  // The warnings must not touch the draw: the file is the same as the window's for these names and
  // this seed.
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"), WindowResults(names, 3));
}

// Thirty names: so many pairings that two seeds never draw alike.
std::string ThirtyNames() {
  std::string names;
  // Thirty different names have about 30!/e, or nearly 10^32, pairings in which nobody gives to
  // themselves.
  for (int i = 1; i <= 30; ++i) names += "Person " + std::to_string(i) + "\n";
  return names;
}

// Whether text is a long seed as written: 32 lowercase hex digits.
bool IsLongSeed(const std::string& text) {
  // The length is checked as well as the digits, as find_first_not_of alone would also accept an
  // empty string or a short number.
  return text.size() == 32 &&
         text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Draws twice with seeds from the system, then feeds each shown seed back through --seed and
// expects the same file again. This proves that the seed shown is the one the draw used.
TEST(DrawCliTest, SeedsFromTheSystemAndShowsTheLongSeedToDrawAgain) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", ThirtyNames());
  std::vector<std::string> seeds, results;
  for (int run = 0; run < 2; ++run) {
    const CliRun draw = RunCli({"--show-seed", dir / "party.txt"});
    ASSERT_EQ(draw.status, 0);
    // An ASSERT, because the substr below throws if the text is shorter than the prefix.
    ASSERT_TRUE(draw.err.starts_with("frostle-draw: seed ")) << draw.err;
    // The prefix "frostle-draw: seed " is 19 characters and the newline 1, so size() - 20 is the
    // length of the seed: 52 characters in all for a seed of 32 digits.
    seeds.push_back(draw.err.substr(19, draw.err.size() - 20));
    EXPECT_TRUE(IsLongSeed(seeds.back())) << draw.err;
    EXPECT_EQ(draw.err, "frostle-draw: seed " + seeds.back() + "\n");
    // Read within the loop, since the next run replaces the file.
    results.push_back(ReadFileBytes(dir / "frostled-party.txt"));
  }
  EXPECT_NE(seeds[0], seeds[1]) << "two draws got the same random seed";
  EXPECT_NE(results[0], results[1]) << "two random draws drew alike";
  for (int run = 0; run < 2; ++run) {
    const CliRun again =
        RunCli({"--show-seed", "--seed", seeds[run], dir / "party.txt"});
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "frostle-draw: seed " + seeds[run] + "\n");
    EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"), results[run]);
  }
}

TEST(DrawCliTest, ALongSeedMakesItsOwnDrawAgainByteForByte) {
  TempDir dir;
  const std::string names = ThirtyNames();
  WriteFileBytes(dir / "party.txt", names);
  // The last two have the same value as numbers, yet must draw differently: a seed of 32 digits is
  // a kind of its own and not a long way to write a small number.
  const std::string seeds[] = {
      "0123456789abcdef0123456789abcdef",
      "0123456789abcdef0123456789abcdee",  // the last bit changed
      "8123456789abcdef0123456789abcdef",  // the first bit changed
      "00000000000000000000000000000001", "1",
  };
  std::set<std::string> drawn;
  for (const std::string& seed : seeds) {
    SCOPED_TRACE(seed);
    std::string first;
    for (int run = 0; run < 2; ++run) {
      const CliRun draw = RunCli({"-s", seed, dir / "party.txt"});
      ASSERT_EQ(draw.status, 0) << draw.err;
      EXPECT_EQ(draw.err, "");
      const std::string results = ReadFileBytes(dir / "frostled-party.txt");
      // The first run sets what the second must match byte for byte.
      if (run == 0) first = results;
      EXPECT_EQ(results, first) << "the same seed drew anew";
    }
    // The engine seeded so draws it, as the window's draw does.
    EXPECT_EQ(first, WindowResults(names, *Seed::Parse(seed)));
    // insert reports false in second when the set already holds these results, so each of the five
    // seeds must give a file of its own.
    EXPECT_TRUE(drawn.insert(first).second) << "another seed drew it too";
  }
}

TEST(DrawCliTest, TakesItsSeedFromTheRandomSourceThroughItsFaults) {
  using Op = FaultEnv::Op;
  // Two interrupted calls and a good one make 3 calls; a short answer needs a second call for the
  // rest, making 2; ENOSYS is not worth another try, so it stays at 1 and ends the run with status
  // 1.
  const struct {
    const char* what;
    FaultEnv::Fault fault;
    size_t calls;  // of the random source
    int status;
    std::string err;  // "" for a seed
  } cases[] = {
      {"interrupted twice", FaultEnv::Fail(Op::kGetRandom, "", EINTR, 1, 2), 3,
       0, ""},
      {"short", FaultEnv::Shorten(Op::kGetRandom, "", 3), 2, 0, ""},
      {"failing", FaultEnv::Fail(Op::kGetRandom, "", ENOSYS), 1, 1,
       "frostle-draw: Cannot read \"the random source\": Function not "
       "implemented\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir / "party.txt", kFiveNames);
    // A new environment for each case, so that neither the calls counted nor the fault carry over
    // from the case before.
    FaultEnv env;
    env.Inject(c.fault);
    ScopedEnv scoped(env);
    const CliRun run = RunCli({"--show-seed", dir / "party.txt"});
    EXPECT_EQ(env.CallsOf(Op::kGetRandom).size(), c.calls);
    EXPECT_EQ(run.status, c.status);
    // The seed is random when the run succeeds, so only the start of the line can be compared.
    if (c.err.empty()) {
      EXPECT_TRUE(run.err.starts_with("frostle-draw: seed ")) << run.err;
    } else {
      EXPECT_EQ(run.err, c.err);
      // The draw is seeded before the names are even read, so a failure here ends the run with
      // nothing written.
      EXPECT_FALSE(PathExists(dir / "frostled-party.txt"));
    }
  }
}

TEST(DrawCliTest, AvoidsLastYearsPairsAndTheGivenOnes) {
  TempDir dir;
  const std::string names = "Anna\nBert\nCarl\nDora\nEd\nFay\nGus\n";
  WriteFileBytes(dir / "party.txt", names);
  const std::set<std::string> plain = Pairs(WindowResults(names, 1));
  // Makes sure the test can fail: without --avoid, seed 1 does draw Anna>Bert, so its absence
  // later is the work of the avoid file and not luck.
  ASSERT_TRUE(plain.contains("Anna>Bert")) << ::testing::PrintToString(plain);
  // Last year's results file as it is, and a couple kept apart by hand.
  WriteFileBytes(dir / "last-year.txt", WindowResults(names, 1));
  // A line rules out one direction only, giver to receiver, so a couple takes two lines. The
  // spaces around the names must not keep them from matching.
  WriteFileBytes(dir / "couples.txt", "  Bert\tDora \nDora\tBert\n");
  // The same seed gives the same draw.
  std::vector<std::string> results;
  for (int run = 0; run < 2; ++run) {
    const CliRun draw =
        RunCli({"-s1", "--avoid", dir / "last-year.txt", "--avoid",
                dir / "couples.txt", dir / "party.txt"});
    ASSERT_EQ(draw.status, 0) << draw.err;
    // No warning either, although last-year.txt still starts with its header line, which is not a
    // pair.
    EXPECT_EQ(draw.err, "");
    results.push_back(ReadFileBytes(dir / "frostled-party.txt"));
  }
  EXPECT_EQ(results[0], results[1]);
  const std::set<std::string> pairs = Pairs(results[0]);
  for (const std::string& pair : pairs) {
    EXPECT_FALSE(plain.contains(pair)) << pair;
  }
  EXPECT_FALSE(pairs.contains("Bert>Dora"));
  EXPECT_FALSE(pairs.contains("Dora>Bert"));
  EXPECT_FALSE(pairs.contains("Anna>Bert"));
}

TEST(DrawCliTest, WarnsOfAvoidLinesOfNoUse) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCarl\n");
  WriteFileBytes(dir / "avoid.txt",
                 "Anna\tBert\nAnna Carl\n\nZed\tAnna\nBert\tZoe\n");
  const CliRun run =
      RunCli({"-s1", "--avoid", dir / "avoid.txt", dir / "party.txt"});
  EXPECT_EQ(run.status, 0);
  const std::string where =
      "frostle-draw: warning: \"" + (dir / "avoid.txt") + "\"";
  EXPECT_EQ(run.err, where +
                         ", line 2: no tab between a giver and a "
                         "receiver; ignored\n" +
                         where +
                         ", line 4: \"Zed\" is not in the names file; "
                         "ignored\n" +
                         where +
                         ", line 5: \"Zoe\" is not in the names file; "
                         "ignored\n");
  EXPECT_FALSE(
      Pairs(ReadFileBytes(dir / "frostled-party.txt")).contains("Anna>Bert"));
}

TEST(DrawCliTest, NoMutualLetsNoTwoGiveToEachOther) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  // With seed 1 the plain draw has B and C give to each other, so the first round of the loop
  // would fail if --no-mutual did nothing.
  ASSERT_TRUE(Pairs(WindowResults(kFiveNames, 1)).contains("B>C"));
  ASSERT_TRUE(Pairs(WindowResults(kFiveNames, 1)).contains("C>B"));
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    ASSERT_EQ(RunCli({"--no-mutual", "--seed", std::to_string(seed),
                      dir / "party.txt"})
                  .status,
              0);
    const std::set<std::string> pairs =
        Pairs(ReadFileBytes(dir / "frostled-party.txt"));
    for (const std::string& pair : pairs) {
      // Turns the pair around: "B>C" gives "C" + ">" + "B". The fixed positions work because these
      // names are one letter long.
      const std::string back = pair.substr(2) + ">" + pair.substr(0, 1);
      EXPECT_FALSE(pairs.contains(back)) << seed << ": " << pair;
    }
  }
}

TEST(DrawCliTest, WritesOnePrivateSlipPerLineAndNeverOverOldOnes) {
  TempDir dir;
  // Chosen for the file names: a repeated name needs a number, and a leading dot would make a
  // hidden file.
  const std::string names = "Anna\nBert\nAnna\n.Carl\n";
  WriteFileBytes(dir / "party.txt", names);
  const std::string slips = dir / "slips";
  // With the mask at 0 the modes checked below come from frostle-draw alone and not from the mask
  // of whoever runs the tests. The mask belongs to the whole process, so it is put back right
  // after the run, before any ASSERT can leave the test.
  const mode_t old_mask = ::umask(0);
  const CliRun run = RunCli({"-s", "2", "--slips=" + slips, dir / "party.txt"});
  ::umask(old_mask);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Wrote the pairs to \"" + (dir / "frostled-party.txt") +
                         "\"\nWrote 4 slips to \"" + slips + "\"\n");
  struct stat info;
  ASSERT_EQ(::stat(slips.c_str(), &info), 0);
  // 07777 takes in the set-id and sticky bits too, so none of them may be set.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // Each slip names its giver and the receiver the results file gives,
  // padded to a slip naming the longest name twice.
  std::istringstream results(ReadFileBytes(dir / "frostled-party.txt"));
  std::string line;
  std::getline(results, line);
  // In the order of the names file, which the results keep, so that each slip is matched with the
  // next results line.
  for (const char* file :
       {"Anna.txt", "Bert.txt", "Anna (2).txt", "_.Carl.txt"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(std::getline(results, line));
    const std::string giver = line.substr(0, line.find('\t'));
    const std::string receiver = line.substr(line.find('\t') + 1);
    std::string text = ReadFileBytes(slips + "/" + file);
    // The greeting without its names is 37 characters, and the newline makes 38; the longest name,
    // ".Carl", has 5. A slip from Anna to Bert needs only 46 of the 48, so 2 are padding. With all
    // sizes equal, the size of a file does not hint at the receiver.
    EXPECT_EQ(text.size(), 38u + 2 * 5) << "not the longest name twice";
    // Cuts the padding and the newline, leaving the text up to its exclamation mark.
    text.erase(text.find_last_not_of(" \n") + 1);
    EXPECT_EQ(text, "Hello " + giver + ", you are the Secret Santa of " +
                        receiver + "!");
    ASSERT_EQ(::stat((slips + "/" + file).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
  }
  // A second draw into the same folder is refused before anything changes.
  const std::string first_results = ReadFileBytes(dir / "frostled-party.txt");
  const std::string anna = ReadFileBytes(slips + "/Anna.txt");
  const CliRun again = RunCli({"-s", "5", "--slips", slips, dir / "party.txt"});
  EXPECT_EQ(again.status, 6);
  // The warning still comes first, because the names are read before the outputs are checked; the
  // refusal then ends the run before drawing.
  EXPECT_EQ(again.err,
            "frostle-draw: warning: \"Anna\" is on lines 1 and 3: gives and "
            "receives once for each line, never to \"Anna\"\nfrostle-draw: \"" +
                slips +
                "\": Holds files already; the slips need a new or empty "
                "folder\n");
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"), first_results);
  EXPECT_EQ(ReadFileBytes(slips + "/Anna.txt"), anna);
}

TEST(DrawCliTest, ASlipThatCannotBeWrittenIsAnIoError) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  FaultEnv full_disk;
  // The slips are written unnamed, after the results: the fourth write of
  // an unnamed file is slip C's.
  full_disk.Inject(FaultEnv::Fail(FaultEnv::Op::kWrite, ".", ENOSPC, 4));
  ScopedEnv scoped(full_disk);
  const CliRun run =
      RunCli({"-s1", "--slips", dir / "slips", dir / "party.txt"});
  EXPECT_EQ(run.status, 1);
  // The message gives the path the slip was to have, although the file had no name yet when the
  // write failed.
  EXPECT_EQ(run.err, "frostle-draw: Cannot write \"" + (dir / "slips/C.txt") +
                         "\": No space left on device\n");
  // Neither the results nor any slip is left.
  EXPECT_EQ(Tree(dir.path()), (std::map<std::string, std::string>{
                                  {"party.txt", std::string(kFiveNames)}}));
}

TEST(DrawCliTest, RunningOutOfMemoryIsAnIoError) {
  TempDir dir;
  // Written before the small memory takes effect, which is meant for the run alone.
  WriteTooManyNames(dir / "party.txt");
  SmallMemoryEnv small_memory;
  ScopedEnv scoped(small_memory);
  const CliRun run = RunCli({"-s1", dir / "party.txt"});
  EXPECT_EQ(run.status, 1);
  // Lack of memory is reported as a failed read of the names file, with the text of ENOMEM, and
  // not as a crash.
  EXPECT_EQ(run.err, "frostle-draw: Cannot read \"" + (dir / "party.txt") +
                         "\": Cannot allocate memory\n");
}

TEST(DrawCliTest, AnswersHelpAndVersion) {
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.out.starts_with("Usage: frostle-draw [OPTION]... NAMES_FILE\n"));
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "frostle-draw " FROSTLE_VERSION
                         "\n"
                         "Copyright (C) 2026 the Frostle It 2 developers\n"
                         "License: MIT <https://opensource.org/licenses/MIT>\n"
                         "This is free software: you are free to change and "
                         "redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by "
                         "law.\n");
  // With both options given, the first decides, whichever it is.
  EXPECT_EQ(RunCli({"--help", "--version"}).out, help.out);
  EXPECT_EQ(RunCli({"--version", "--help"}).out, version.out);
}

TEST(DrawCliTest, RefusesAtOnceInputThatNeverEnds) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  // A file of 1 TiB, all but its first name a hole that reads as zeros.
  WriteFileBytes(dir / "huge.txt", "Anna\n");
  // Growing the file with truncate stores no data, so the test needs no real disk space. The shift
  // is done in off_t because 2^40 does not fit an int.
  ASSERT_EQ(::truncate((dir / "huge.txt").c_str(), off_t{1} << 40), 0);
  // These runs take a descriptor for standard output; what they write there is of no interest.
  const int nowhere = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(nowhere, 0);
  // The names file, an avoid file and a households file each get endless or huge input. A run that
  // first read its input to the end would hang or run out of memory instead of giving the message.
  // In huge.txt the first line is a proper name, so looking at that line alone is not enough.
  const struct {
    Args args;
    std::string err;
  } cases[] = {
      {{"/dev/zero"},
       "frostle-draw: \"/dev/zero\" is not a names file but binary data\n"},
      {{dir / "huge.txt"},
       "frostle-draw: \"" + (dir / "huge.txt") +
           "\" is not a names file but binary data\n"},
      {{"--avoid", "/dev/zero", dir / "party.txt"},
       "frostle-draw: \"/dev/zero\" is not an avoid file but binary data\n"},
      {{"--check", "--households=/dev/urandom", dir / "party.txt"},
       "frostle-draw: \"/dev/urandom\" is not a households file but binary "
       "data\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliRun run = RunProgram(c.args, nowhere);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, c.err);
  }
  ::close(nowhere);
  EXPECT_FALSE(PathExists(dir / "frostled-party.txt"));
}

TEST(DrawCliTest, RefusesAPipeThatGivesALineLongerThanANameCanBe) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  // The pipe is made anew in each round and removed at its end, as mkfifo fails on a path that
  // exists.
  for (const bool avoid : {false, true}) {
    SCOPED_TRACE(avoid ? "an avoid file" : "the names file");
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    // The test holds the pipe open for reading too, so that the writer
    // finds a reader before frostle-draw opens it, and frostle-draw a
    // writer. The writer writes one endless line until nobody reads.
    const int holder = ::open(pipe.c_str(), O_RDWR);
    // Opening a pipe for writing waits until someone has it open for reading; holder already does,
    // so this returns at once.
    const int writer = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(holder, 0);
    ASSERT_GE(writer, 0);
    EndlessWriter endless(writer);
    const CliRun run = avoid
                           ? RunCli({"-s1", "--avoid", pipe, dir / "party.txt"})
                           : RunCli({"-s1", pipe});
    ::close(holder);
    // Joined only after holder is closed: while the test itself could still read, the writer would
    // fill the pipe and wait for ever.
    const int writer_error = endless.Join();
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "frostle-draw: \"" + pipe + "\" is not " +
                           (avoid ? "an avoid" : "a names") +
                           " file: line 1 is longer than 64 KiB\n");
    // EPIPE shows that the writer was cut off, with frostle-draw no longer reading, and did not
    // come to an end by itself.
    EXPECT_EQ(writer_error, EPIPE);
    ::unlink(pipe.c_str());
  }
}

TEST(DrawCliTest, MakesTheDrawThatTheWindowsTriesMiss) {
  // Anna on half of the lines: a pairing exists, yet the window's draw
  // often misses it. For the first seed for which it does, frostle-draw
  // goes on and finds one: each Anna gives to one of the others, and each
  // of them to an Anna.
  const std::string names = "Anna\nAnna\nAnna\nBert\nCora\nDora\n";
  uint32_t seed = 1;
  // Has no upper limit and relies on a miss turning up soon. Of the 720 ways to hand out six
  // receivers, only 3! x 3! = 36 give no Anna to an Anna and no other name to itself or its like.
  for (;; ++seed) {
    SenderList senders;
    ReceiverList receivers;
    for (const char* name : {"Anna", "Anna", "Anna", "Bert", "Cora", "Dora"}) {
      receivers.Append(senders.Append(name));
    }
    // Seeded anew for each try, just as the run below is, so that the run starts from the same
    // random numbers that made the window's draw give up.
    SeedRandomSource(seed);
    if (DrawPairs(senders, receivers) == MaxDrawAttempts) break;
  }
  TempDir dir;
  WriteFileBytes(dir / "party.txt", names);
  const CliRun run = RunCli({"-s", std::to_string(seed), dir / "party.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Each valid pairing of these names gives this same set, since the Annas must take the three
  // others between them. The check therefore holds for whichever pairing is found.
  EXPECT_EQ(Pairs(ReadFileBytes(dir / "frostled-party.txt")),
            (std::set<std::string>{"Anna>Bert", "Anna>Cora", "Anna>Dora",
                                   "Bert>Anna", "Cora>Anna", "Dora>Anna"}));
}

TEST(DrawCliTest, ReportsAStandardOutputThatCannotBeWritten) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);  // nobody reads
  // Linux's /dev/full fails each write with ENOSPC; the pipe without a reader gives EPIPE.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const struct {
    int fd;
    const char* reason;
  } cases[] = {{full, "No space left on device"}, {pipe_fds[1], "Broken pipe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    ::unlink((dir / "frostled-party.txt").c_str());
    const CliRun run = RunProgram({"-s1", dir / "party.txt"}, c.fd);
    EXPECT_EQ(run.status, 1);
    // For the pipe, this message also shows that the program outlives the broken pipe and reports
    // it, where an unhandled SIGPIPE would end it silently.
    EXPECT_EQ(run.err, std::string("frostle-draw: write error on standard "
                                   "output: ") +
                           c.reason + "\n");
    // The results are published before anything is said on standard output, so they are complete
    // despite status 1. The old file is removed before each case, so this one comes from the run
    // just made.
    EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
              WindowResults(kFiveNames, 1));
  }
  ::close(full);
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace frostle
