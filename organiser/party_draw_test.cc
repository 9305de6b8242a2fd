// SPDX-License-Identifier: MIT
// The organiser's checks and draws, without a display: the same words and
// the same pairs as frostle-draw's.
#include "organiser/party_draw.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <optional>
#include <set>
#include <thread>

#include "organiser/draw_output.h"
#include "organiser/party_checker.h"
#include "testing/party_shapes.h"
#include "testing/test_util.h"

// Holds the organiser's checks and draws against fixed texts and against the pairs that a run of
// the frostle-draw program writes. The first tests give CheckParty small parties and compare rows,
// warnings and verdicts word for word, then cover stopping a check and dropping outdated answers
// of a PartyChecker. The SameDrawTest cases save a party into a temporary directory, draw or
// update it in this process, run the program on the saved files with the same seed and compare
// both results byte by byte. SaveParty therefore comes before the program runs, and options and
// arguments must describe the same rules.
extern char** environ;

namespace frostle {
namespace {

// Runs frostle-draw with args, what it says on standard output into the
// file at out, or thrown away: its exit status.
int RunFrostleDraw(const std::vector<std::string>& args,
                   const std::string& out = "/dev/null") {
  // The pointers borrow the strings of args, which live until the call returns; the casts are
  // there because posix_spawn takes char* without const.
  std::vector<char*> argv{const_cast<char*>(FROSTLE_DRAW_PATH)};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  // posix_spawn finds the end of the arguments by this null pointer, not by a count.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC lets a second run into the same file leave nothing of the first, so a caller reads
  // just the latest run's words.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  pid_t child = -1;
  // posix_spawn returns an error number instead of setting errno. On failure there is no child to
  // wait for, and waitpid with the -1 still in child would wait for any child of the test, so the
  // function returns before it.
  const int spawned =
      posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  // An exit status lies between 0 and 255, so -1 cannot be mistaken for one: it stands for a child
  // that did not start or that a signal ended.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CheckPartyTest, PutsFrostleDrawsWarningsOnTheRowsTheyName) {
  const std::string header =
      " looks like a column's header, not a name; it is drawn as a name";
  const struct {
    const char* what;
    std::vector<std::string> names;
    // The rows and the text of each warning.
    std::vector<std::pair<std::vector<size_t>, std::string>> problems;
  } cases[] = {
      {"a name on two rows, an empty one between them, no line",
       {"Anna", "Bert", "", "Anna", "Cora"},
       {{{0, 3},
         "\"Anna\" is on lines 1 and 3: gives and receives once for each "
         "line, never to \"Anna\""}}},
      {"a header",
       {"Name", "Anna", "Bert"},
       {{{0}, "\"Name\" (line 1)" + header}}},
      {"headers below the first line, after an empty row",
       {"Anna", "", "names", "Bert", "Person, Home"},
       {{{2}, "\"names\" (line 2)" + header},
        {{4}, "\"Person, Home\" (line 4)" + header}}},
      {"a header on the first line and below it",
       {"# guests", "Name", "Anna", "Names", "Bert"},
       {{{1}, "\"Name\" (line 2)" + header},
        {{3}, "\"Names\" (line 4)" + header},
        {{0},
         "line 1 begins with \"#\", yet is drawn as a name, not skipped"}}},
      {"names that look alike",
       {"Anna", "Bert", "ANNA"},
       {{{0, 2},
         "\"Anna\" (line 1) and \"ANNA\" (line 3) look alike; they are "
         "drawn as two people"}}},
      {"a tab",
       {"Anna", "Bert\tBrown", "Cora"},
       {{{1},
         "\"Bert\\tBrown\" (line 2) holds a tab, so its lines of the "
         "results file have more than two columns"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Party party;
    for (const std::string& name : c.names) party.push_back({name, ""});
    const PartyCheck check = CheckParty(party, {}, "party.txt");
    // The problems become plain pairs and are compared as a whole list, so an extra warning, a
    // missing one or another order fails the case too. The header case shows the order: the \"#\"
    // warning of row 0 comes after those of rows 1 and 3.
    std::vector<std::pair<std::vector<size_t>, std::string>> problems;
    for (const RowProblem& problem : check.problems) {
      problems.emplace_back(problem.rows, problem.text);
    }
    EXPECT_EQ(problems, c.problems);
  }
}

// Each verdict follows from its small party. Anna and Bert of one household could both give to
// Cora alone, who receives once, so 2 of 3 names are too many. In the case of pairs kept apart,
// Anna loses Bert and also Cora, whose name matches despite the blanks around it, while Zed, who
// is not in the party, changes nothing.
TEST(CheckPartyTest, SaysWhetherADrawIsPossibleAndWhyNot) {
  TempDir dir;
  // Anna has two lines here, one for each of the other two people in the case that avoids this
  // file, which leaves her nobody to give to.
  WriteFileBytes(dir / "last.txt",
                 "Sender\tReceiver\nAnna\tBert\nAnna\tCora\n");
  const struct {
    const char* what;
    Party party;
    DrawOptions options;
    std::string verdict;
  } cases[] = {
      {"no names", {{"", "x"}}, {}, "No names yet; a draw needs two"},
      {"one name",
       {{"Anna", ""}},
       {},
       "Only one name, \"Anna\"; a draw needs two"},
      {"three names",
       {{"Anna", ""}, {"Bert", ""}, {"Cora", ""}},
       {},
       "A draw is possible: 3 names."},
      {"a name below the first that looks like a header",
       {{"Anna", ""}, {"Bert", ""}, {"Names", ""}},
       {},
       "A draw is possible: 3 names, 1 warning."},
      {"a header and names that look alike",
       {{"Name", ""}, {"Anna", ""}, {"ANNA", ""}, {"Bert", ""}},
       {},
       "A draw is possible: 4 names, 2 warnings."},
      {"a household of most",
       {{"Anna", "x"}, {"Bert", "x"}, {"Cora", ""}},
       {},
       "No pairing is possible: the household \"Anna\", \"Bert\" holds 2 of "
       "3 names: split the household, or invite more people"},
      {"last year's pairs",
       {{"Anna", ""}, {"Bert", ""}, {"Cora", ""}},
       {{dir / "last.txt"}, false, {}},
       "No pairing is possible: \"Anna\" may give to nobody"},
      {"no mutual pairs of two",
       {{"Anna", ""}, {"Bert", ""}},
       {{}, true, {}},
       "No pairing is possible: \"Anna\" and \"Bert\" could only give to "
       "each other (--no-mutual)"},
      {"pairs kept apart",
       {{"Anna", ""}, {"Bert", ""}, {"Cora", ""}},
       {{}, false, {{"Anna", "Bert"}, {"Anna", " Cora "}, {"Zed", "Anna"}}},
       "No pairing is possible: \"Anna\" may give to nobody"},
      {"an avoid file that is gone",
       {{"Anna", ""}, {"Bert", ""}},
       {{dir / "gone.txt"}, false, {}},
       "Cannot open \"" + dir / "gone.txt" + "\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The options are, in order, the files of pairs to avoid, whether mutual pairs are forbidden,
    // and the pairs kept apart. A file that cannot be opened ends up in the verdict as its error
    // text rather than as an exception.
    const PartyCheck check = CheckParty(c.party, c.options, "party.txt");
    EXPECT_EQ(check.verdict, c.verdict);
    // What possible should be is read off the expected words, so a case cannot state one thing in
    // its text and another in a flag.
    EXPECT_EQ(check.possible, c.verdict.starts_with("A draw is possible"));
  }
}

// Answers of a PartyChecker as the main loop gets them.
struct Answers {
  // In the order they arrive; a request whose answer is dropped leaves no entry, which is what the
  // test of the checker counts on.
  std::vector<std::string> verdicts;
};

// A check stops where its search tells what it spends: how the checker
// stops one that runs when it goes, and how a draw is cancelled.
TEST(CheckPartyTest, StopsWhereItsSearchReports) {
  const TempDir dir;
  // Last year's pairs leave no pairing without mutual pairs, which a
  // search must find out.
  const PartyShape shape = RandomSparse(100, 2, 3, 2, true);
  // The avoid file and the party come from the same shape, so the names in the file match the
  // names drawn.
  WriteFileBytes(dir / "last.txt", shape.AvoidText());
  Party party;
  for (const std::string& name : shape.names) party.push_back({name, ""});
  const DrawOptions options{{dir / "last.txt"}, true, {}};
  // Without a callback the same check runs to its end and finds no pairing. This shows that the
  // exception below comes from the callback and not from the party.
  EXPECT_FALSE(CheckParty(party, options, "party.txt").possible);
  int reports = 0;
  EXPECT_THROW(CheckParty(party, options, "party.txt",
                          [&](uint64_t, uint64_t) {
                            ++reports;
                            // The exception has to leave the search and CheckParty unchanged; a
                            // check that turned it into a verdict would fail the EXPECT_THROW.
                            throw Stopped();
                          }),
               Stopped);
  // One report means that the search ended at the first throw and did not go on to report again.
  EXPECT_EQ(reports, 1);
}

// Covers both moments at which a request can be overtaken: while its check may still be running,
// and when its answer already waits in the main loop.
TEST(PartyCheckerTest, AnswersTheNewestRequestOnly) {
  // Declared before the checker, so it is destroyed after it and the callback's reference stays
  // valid for as long as the checker lives.
  Answers answers;
  PartyChecker checker([&](const PartyCheck& check) {
    answers.verdicts.push_back(check.verdict);
  });
  checker.Check({{"Anna", ""}}, {}, "party.txt");
  // Replaces the request for one name before the main loop has run, so no answer to the first can
  // have been delivered yet.
  checker.Check({{"Anna", ""}, {"Bert", ""}}, {}, "party.txt");
  // Busy has to be true as soon as Check returns; otherwise the loop below would end at once,
  // before any answer came.
  EXPECT_TRUE(checker.Busy());
  while (checker.Busy()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(answers.verdicts,
            std::vector<std::string>{"A draw is possible: 2 names."});
  // An answer on its way when a newer question comes is dropped too.
  answers.verdicts.clear();
  // The wait that follows asks whether the main loop has something to dispatch but does not
  // dispatch it. The verdict on one name is then ready and still undelivered when the next request
  // is made.
  checker.Check({{"Anna", ""}}, {}, "party.txt");
  while (!g_main_context_pending(nullptr)) std::this_thread::yield();
  checker.Check({{"Anna", ""}, {"Cora", ""}, {"Dora", ""}}, {}, "party.txt");
  while (checker.Busy()) g_main_context_iteration(nullptr, TRUE);
  // Had the waiting answer been delivered, \"Only one name\" would stand in front of this verdict.
  EXPECT_EQ(answers.verdicts,
            std::vector<std::string>{"A draw is possible: 3 names."});
}

// The pairs of drawn as the results file holds them.
std::string PairsOf(const DrawnParty& drawn, const TempDir& dir) {
  // Each call overwrites the same file, which does no harm because the text is read back before
  // the function returns.
  const std::string path = dir / "window-pairs.txt";
  // SavePairs returns an error text, empty on success. EXPECT is used because ASSERT returns
  // without a value and so cannot stand in a function that returns a string.
  EXPECT_EQ(SavePairs(path, drawn, {}), "");
  return ReadFileBytes(path);
}

// Gives each test a fresh directory and a party that meets many rules at once: a repeated name,
// households of two and three, and a person with two household names. ExpectTheSameDraws does the
// comparing for plain draws; the tests of updates compare on their own, since they need an earlier
// result first.
class SameDrawTest : public ::testing::Test {
 protected:
  // A long seed such as the window draws with.
  inline static const Seed kLongSeed =
      Seed::Long({0x9e3779b9, 0x7f4a7c15, 0xf39cc060, 0x5cedc834});

  void SetUp() override {
    // Anna stands on rows 0 and 11, so she gives and receives twice and neither of her rows may
    // draw the other.
    for (const char* name : {"Anna", "Bert", "Cora", "Dora", "Erik", "Finn",
                             "Gus", "Hana", "Ivo", "Jan", "Kim", "Anna"}) {
      party_.push_back({name, ""});
    }
    party_[1].household = party_[2].household = "Bert";
    party_[4].household = party_[5].household = party_[6].household = "Erik";
    // Gus now has \"Erik, Gus\" while Hana has \"Gus\", so his entry names both the household of
    // Erik and Finn and the one of Hana, who does not name Erik's.
    party_[6].household += ", Gus";
    party_[7].household = "Gus";
    // Hana and Ivo gave to each other here, so both directions between them are ruled out wherever
    // this file is avoided.
    WriteFileBytes(dir_ / "last.txt",
                   "Sender\tReceiver\nAnna\tBert\nBert\tDora\nDora\tAnna\n"
                   "Hana\tIvo\nIvo\tHana\n");
  }

  // Checks that the window's draw with options is frostle-draw's with
  // args, seed after seed: the numbers 1 to 40 and a long seed; also the
  // draw of what a check with the seed decided, when there are rules.
  void ExpectTheSameDraws(const Party& party, const DrawOptions& options,
                          const std::vector<std::string>& args,
                          const PartySettings& settings = {}) {
    // Has to come before the runs below: besides party.txt it writes the households and avoid
    // files beside it that some tests name in args. A failed ASSERT leaves just this method, not
    // the calling test.
    ASSERT_EQ(SaveParty(dir_ / "party.txt", party, settings), "");
    // One long seed and the numbers 1 to 40 make 41 draws for each call, so both forms of a seed
    // pass through ToString and the --seed argument.
    std::vector<Seed> seeds = {kLongSeed};
    for (uint32_t n = 1; n <= 40; ++n) seeds.push_back(Seed::Number(n));
    for (const Seed& seed : seeds) {
      SCOPED_TRACE(seed.ToString());
      std::string error;
      const auto drawn = DrawParty(party, options, seed, &error);
      ASSERT_NE(drawn, nullptr) << error;
      std::vector<std::string> command{"--seed", seed.ToString(), "--output",
                                       dir_ / "cli-pairs.txt"};
      command.insert(command.end(), args.begin(), args.end());
      // The party's path comes last, so that args may end in an option that takes it:
      // {\"--party\"} becomes \"--party\" followed by the path.
      command.push_back(dir_ / "party.txt");
      ASSERT_EQ(RunFrostleDraw(command), 0);
      const std::string pairs = ReadFileBytes(dir_ / "cli-pairs.txt");
      // Compares bytes, so the header and the order of the lines have to agree as well as the
      // pairs.
      ASSERT_EQ(PairsOf(*drawn, dir_), pairs);
      PartyCheck check =
          CheckParty(party, options, dir_ / "party.txt", nullptr, seed);
      // Args are empty just for the draw without rules, and then the check must leave decided
      // null. With rules it must be set, since the search for a possible pairing has already
      // settled the draw for this seed.
      ASSERT_EQ(check.decided != nullptr, args.size() > 0);
      if (!check.decided) continue;
      // Drawing from what the check decided must give the pairs of the full draw; otherwise a
      // party checked first would be drawn differently from one that was not.
      const auto decided = DrawDecided(*check.decided, &error);
      ASSERT_NE(decided, nullptr) << error;
      ASSERT_EQ(PairsOf(*decided, dir_), pairs);
    }
  }

  TempDir dir_;
  Party party_;
};

TEST_F(SameDrawTest, APlainDraw) {
  // Clearing the households leaves the repeated Anna as the one special case, and she does not
  // count as a rule: decided must stay null.
  Party plain = party_;
  for (Person& person : plain) person.household.clear();
  ExpectTheSameDraws(plain, {}, {});
}

TEST_F(SameDrawTest, WithHouseholds) {
  ExpectTheSameDraws(party_, {},
                     {"--households", dir_ / "households-party.txt"});
}

TEST_F(SameDrawTest, WithLastYearsPairsAndNoMutualPairs) {
  // The program gets no --households here, so the households are cleared on this side as well;
  // otherwise the two would draw under different rules.
  Party plain = party_;
  for (Person& person : plain) person.household.clear();
  ExpectTheSameDraws(plain, {{dir_ / "last.txt"}, true, {}},
                     {"--avoid", dir_ / "last.txt", "--no-mutual"});
}

TEST_F(SameDrawTest, WithEverything) {
  ExpectTheSameDraws(party_, {{dir_ / "last.txt"}, true, {}},
                     {"--households", dir_ / "households-party.txt", "--avoid",
                      dir_ / "last.txt", "--no-mutual"});
}

TEST_F(SameDrawTest, WithPairsKeptApart) {
  PartySettings settings;
  // Includes awkward entries on purpose: Ivo and Jan in both orders, Zed who is not in the party,
  // and Kim with herself. None of them may make the two draws differ or the draw fail.
  settings.kept_apart = {{"Anna", "Bert"}, {"Cora", "Anna"}, {"Ivo", "Jan"},
                         {"Jan", "Ivo"},   {"Kim", "Zed"},   {"Kim", "Kim"}};
  ExpectTheSameDraws(party_, DrawOptionsFor(settings),
                     {"--households", dir_ / "households-party.txt", "--avoid",
                      dir_ / "avoid-party.txt"},
                     settings);
}

// The command line names no rule besides --party, so households, avoided results, mutual pairs and
// pairs kept apart must all reach the program through what SaveParty wrote.
TEST_F(SameDrawTest, AsFrostleDrawDrawsTheSavedParty) {
  PartySettings settings;
  settings.no_mutual = true;
  settings.avoid_earlier_results = true;
  settings.earlier_results = {dir_ / "last.txt"};
  settings.kept_apart = {{"Kim", "Anna"}, {"Jan", "Kim"}};
  ExpectTheSameDraws(party_, DrawOptionsFor(settings), {"--party"}, settings);
  // Earlier results that are not to be avoided are not.
  settings.avoid_earlier_results = false;
  // The earlier results are still listed in the settings, with the flag off. Both sides must then
  // ignore the file while still keeping mutual pairs out and the kept-apart pairs apart.
  ExpectTheSameDraws(party_, DrawOptionsFor(settings), {"--party"}, settings);
}

TEST_F(SameDrawTest, AnUpdateAfterADropOutOrWithNewcomers) {
  std::string error;
  const auto first = DrawParty(party_, {}, Seed::Number(7), &error);
  ASSERT_NE(first, nullptr) << error;
  // The first draw is the earlier result for both sides, so each update starts from the same
  // bytes.
  WriteFileBytes(dir_ / "earlier.txt", PairsOf(*first, dir_));
  Party dropped = party_;
  // Row 3 is Dora. The twelve rows become eleven, and Lea makes them twelve again.
  dropped.erase(dropped.begin() + 3);  // Dora drops out
  dropped.push_back({"Lea", ""});
  Party joined = party_;
  joined.push_back({"Lea", ""});
  joined.push_back({"Max", ""});
  const struct {
    const char* what;
    Party changed;
    size_t changed_at_least;  // givers with a new receiver
    int32_t newcomers;
    size_t updates_at_least;  // different updates over the seeds
  } cases[] = {
      // At least Dora's giver and the newcomer give anew.
      {"Dora drops out, Lea joins", dropped, 2, 1, 1},
      // The seed chooses between whom each newcomer goes.
      {"Lea and Max join", joined, 2, 2, 2},
  };
  // Four long seeds and the numbers 1 to 20, 24 updates for each case.
  std::vector<Seed> seeds = {kLongSeed, Seed::Long({1, 2, 3, 4}),
                             Seed::Long({5, 6, 7, 8}),
                             Seed::Long({0xdeadbeef, 0, 0, 0})};
  for (uint32_t n = 1; n <= 20; ++n) seeds.push_back(Seed::Number(n));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SaveParty(dir_ / "party.txt", c.changed, {}), "");
    // Holds the different results files of a case: equal updates fall together, so its size tells
    // whether the seed had a say.
    std::set<std::string> updates;
    for (const Seed& seed : seeds) {
      SCOPED_TRACE(seed.ToString());
      const auto updated =
          UpdateParty(c.changed, {}, dir_ / "earlier.txt", seed, &error);
      ASSERT_NE(updated, nullptr) << error;
      // Standard output goes to said.txt here, because the program's words are compared below and
      // not just its pairs.
      ASSERT_EQ(RunFrostleDraw({"--seed", seed.ToString(), "--households",
                                dir_ / "households-party.txt", "--update",
                                dir_ / "earlier.txt", "--output",
                                dir_ / "cli-pairs.txt", dir_ / "party.txt"},
                               dir_ / "said.txt"),
                0);
      const std::string pairs = PairsOf(*updated, dir_);
      ASSERT_EQ(pairs, ReadFileBytes(dir_ / "cli-pairs.txt"));
      updates.insert(pairs);
      // Newcomers count as givers with a new receiver. When Dora leaves, her giver and Lea make 2;
      // when Lea and Max join, those two alone make 2.
      EXPECT_GE(updated->changed.size(), c.changed_at_least);
      EXPECT_EQ(updated->newcomers, c.newcomers);
      // The program says two lines: where the pairs went, and the same sentence about new slips
      // that NewSlips builds for the window.
      EXPECT_EQ(ReadFileBytes(dir_ / "said.txt"),
                "Wrote the pairs to \"" + dir_ / "cli-pairs.txt" + "\"\n" +
                    NewSlips(*updated) + "\n");
    }
    // For a drop-out one and the same update may come from all seeds, but two newcomers have to
    // land in at least two different ways.
    EXPECT_GE(updates.size(), c.updates_at_least);
  }
}

TEST_F(SameDrawTest, AnUpdateOfTheSavedPartyKeepsItsPairsApart) {
  std::string error;
  // Drawn without the pairs kept apart, which does no harm: each of them involves Lea, who joins
  // later, so no earlier pair can break them.
  const auto first = DrawParty(party_, {}, Seed::Number(3), &error);
  ASSERT_NE(first, nullptr) << error;
  WriteFileBytes(dir_ / "earlier.txt", PairsOf(*first, dir_));
  Party joined = party_;
  joined.push_back({"Lea", ""});
  PartySettings settings;
  settings.kept_apart = {{"Anna", "Lea"}, {"Lea", "Kim"}, {"Bert", "Lea"}};
  ASSERT_EQ(SaveParty(dir_ / "party.txt", joined, settings), "");
  for (uint32_t n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    const auto updated =
        UpdateParty(joined, DrawOptionsFor(settings), dir_ / "earlier.txt",
                    Seed::Number(n), &error);
    ASSERT_NE(updated, nullptr) << error;
    // The program is told of no kept-apart pair on its command line; it has to take them from the
    // saved party through --party.
    ASSERT_EQ(
        RunFrostleDraw({"--seed", std::to_string(n), "--update",
                        dir_ / "earlier.txt", "--output",
                        dir_ / "cli-pairs.txt", "--party", dir_ / "party.txt"}),
        0);
    ASSERT_EQ(PairsOf(*updated, dir_), ReadFileBytes(dir_ / "cli-pairs.txt"));
  }
}

// A party with nothing kept apart, neither households nor options: an
// update as frostle-draw --update makes it.
TEST_F(SameDrawTest, AnUpdateOfAPartyWithoutRules) {
  const Party plain{{"Anna", ""}, {"Bert", ""}, {"Cora", ""}, {"Dora", ""}};
  std::string error;
  const auto first = DrawParty(plain, {}, Seed::Number(3), &error);
  ASSERT_NE(first, nullptr) << error;
  WriteFileBytes(dir_ / "earlier.txt", PairsOf(*first, dir_));
  const Party dropped{{"Anna", ""}, {"Bert", ""}, {"Cora", ""}};
  ASSERT_EQ(SaveParty(dir_ / "party.txt", dropped, {}), "");
  const auto updated =
      UpdateParty(dropped, {}, dir_ / "earlier.txt", Seed::Number(3), &error);
  ASSERT_NE(updated, nullptr) << error;
  ASSERT_EQ(
      RunFrostleDraw({"--seed", "3", "--update", dir_ / "earlier.txt",
                      "--output", dir_ / "cli-pairs.txt", dir_ / "party.txt"}),
      0);
  EXPECT_EQ(PairsOf(*updated, dir_), ReadFileBytes(dir_ / "cli-pairs.txt"));
  // Whoever gave to Dora needs somebody else, so at least one giver changes although nobody
  // joined.
  EXPECT_GE(updated->changed.size(), 1u);
}

// Nobody from before may give to Finn: the fewest changes (none) leave
// the two newcomers to give to each other, and the window says so as
// frostle-draw warns.
TEST_F(SameDrawTest, AnUpdateWhoseNewcomerGetsFromANewcomerSaysSo) {
  Party party;
  for (const char* name : {"Anna", "Bert", "Cora", "Finn", "Gus"}) {
    party.push_back({name, ""});
  }
  WriteFileBytes(dir_ / "earlier.txt",
                 "Sender\tReceiver\nAnna\tBert\nBert\tCora\nCora\tAnna\n");
  // Has no header line, and its first line counts: if Anna's pair were skipped, she could give to
  // Finn and the warning below would not come.
  WriteFileBytes(dir_ / "avoid.txt", "Anna\tFinn\nBert\tFinn\nCora\tFinn\n");
  std::string error;
  const auto updated =
      UpdateParty(party, {{dir_ / "avoid.txt"}, false, {}},
                  dir_ / "earlier.txt", Seed::Number(1), &error);
  ASSERT_NE(updated, nullptr) << error;
  // Finn can get from Gus alone. With Gus getting from Finn, the old circle stays and 2 givers are
  // new; leading it through both, as in Anna to Gus to Finn to Bert, would change 3. The fewest
  // changes thus leave one result, and the text can be compared in full.
  EXPECT_EQ(NewSlips(*updated),
            "2 givers have a new receiver, 2 of them newcomers: \"Finn\", "
            "\"Gus\". Warning: the "
            "rules leave no update in which someone from before gives to "
            "every newcomer: \"Finn\" and \"Gus\" get from newcomers.");
}

}  // namespace
}  // namespace frostle
