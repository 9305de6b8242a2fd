// SPDX-License-Identifier: MIT
// The organiser's party on disk, without a display: opening, saving, the
// window's own refusals, and a full disk.
#include "organiser/party.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "draw/env.h"
#include "organiser/draw_output.h"
#include "organiser/party_draw.h"
#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#endif
#include "testing/fault_env.h"
#include "testing/small_disk.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Op = FaultEnv::Op;

// Each case is saved into a fresh directory, its two files compared byte by byte, and then opened
// again. The opened party is listed apart from the saved one because saving tidies it: a row
// without a name is dropped, and the blanks around " Jones " go.
TEST(PartyTest, SavesAndOpensAPartyWithItsHouseholds) {
  const struct {
    const char* what;
    Party saved;
    std::string names, households;  // "<missing>" for no file
    Party opened;
  } cases[] = {
      {"no households",
       {{"Anna", ""}, {"", ""}, {"Bert", ""}},
       "Anna\nBert\n",
       "<missing>",
       {{"Anna", ""}, {"Bert", ""}}},
      {"two households, one person in both",
       {{"Anna", "Smith"},
        {"Bert", "Smith, Jones"},
        {"Cora", " Jones "},
        {"Dora", ""}},
       "Anna\nBert\nCora\nDora\n",
       "Anna\tBert\nBert\tCora\n",
       {{"Anna", "Smith"},
        {"Bert", "Smith, Jones"},
        {"Cora", "Jones"},
        {"Dora", ""}}},
      {"a name on two rows, bytes that are not UTF-8",
       {{"Anna", "x"}, {"B\xE9rt", "x"}, {"Anna", "x"}, {"Cora", ""}},
       "Anna\nB\xE9rt\nAnna\nCora\n",
       "Anna\tB\xE9rt\n",
       {{"Anna", "x"}, {"B\xE9rt", "x"}, {"Anna", "x"}, {"Cora", ""}}},
      {"labels as typed, and one household of one",
       {{"Hans",
         "M\xC3\xBC"
         "ller"},
        {"Anna",
         "M\xC3\xBC"
         "ller"},
        {"Jean", "Dubois"},
        {"Tom", "Brown, Smith"},
        {"Eve", "Brown"},
        {"Sam", "Smith;\\x"},
        {"Ida", "Solo"}},
       "Hans\nAnna\nJean\nTom\nEve\nSam\nIda\n",
       "Hans\tAnna\nJean\nTom\tEve\nTom\nSam\nIda\n",
       {{"Hans",
         "M\xC3\xBC"
         "ller"},
        {"Anna",
         "M\xC3\xBC"
         "ller"},
        {"Jean", "Dubois"},
        {"Tom", "Brown, Smith"},
        {"Eve", "Brown"},
        {"Sam", "Smith;\\x"},
        {"Ida", "Solo"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // No settings are given, yet the labels come back on opening. The households file holds only
    // member names, so the labels have to be taken from the party and kept in the settings file.
    ASSERT_EQ(SaveParty(dir / "party.txt", c.saved, {}), "");
    EXPECT_EQ(ReadFileBytes(dir / "party.txt"), c.names);
    // ReadFileBytes gives "<missing>" when there is no file, so the first case also proves that a
    // party without households gets no empty households file.
    EXPECT_EQ(ReadFileBytes(dir / "households-party.txt"), c.households);
    const OpenedParty opened = OpenParty(dir / "party.txt");
    EXPECT_EQ(opened.error, "");
    EXPECT_EQ(opened.party, c.opened);
    // Labels that match the lines of the households file are taken without a word, even for a
    // household of one or a label holding a semicolon and a backslash.
    EXPECT_TRUE(opened.warnings.empty());
  }
}

// Settings are compared as a whole after a save and an opening, so a field that is not written or
// not read back fails the test once it is given a value here.
TEST(PartyTest, SavesAndOpensItsSettingsAndPairsKeptApart) {
  TempDir dir;
  WriteFileBytes(dir / "2025.txt", "Sender\tReceiver\nAnna\tBert\n");
  PartySettings settings;
  settings.no_mutual = true;
  settings.note = "Up to 20 \xE2\x82\xAC, 24 December";
  settings.paper = "letter";
  settings.avoid_earlier_results = true;
  settings.earlier_results = {dir / "2025.txt"};
  settings.kept_apart = {{"Anna", "Grandma"}, {"B\xE9rt", "Anna"}};
  // The labels are the party's own, whatever is given.
  settings.household_labels = {"Nobody's"};
  const Party party{{"Anna", "Smith"}, {"Grandma", "Smith"}, {"B\xE9rt", ""}};
  ASSERT_EQ(SaveParty(dir / "party.txt", party, settings), "");
  // The pairs kept apart go into a file of their own, under the heading line of a results file,
  // and the byte that is not UTF-8 passes through unchanged.
  EXPECT_EQ(ReadFileBytes(dir / "avoid-party.txt"),
            "Sender\tReceiver\nAnna\tGrandma\nB\xE9rt\tAnna\n");
  const OpenedParty opened = OpenParty(dir / "party.txt");
  EXPECT_EQ(opened.error, "");
  EXPECT_EQ(opened.party, party);
  // The label given above is expected to be gone, replaced by the one household the party has; the
  // other settings must come back as they were given.
  settings.household_labels = {"Smith"};
  EXPECT_EQ(opened.settings, settings);
}

// The save records two labels, Smith and Jones, and then a third line is added to the households
// file. Two labels cannot be matched to three lines, so opening drops them all and names each
// household after the first member on its line.
TEST(PartyTest, LabelsHouseholdsByTheirFirstMembersWhenTheFilesDisagree) {
  TempDir dir;
  const Party party{{"Anna", "Smith"},
                    {"Bert", "Smith"},
                    {"Cora", "Jones"},
                    {"Dora", "Jones"}};
  ASSERT_EQ(SaveParty(dir / "party.txt", party, {}), "");
  // A line added by hand.
  WriteFileBytes(dir / "households-party.txt",
                 "Anna\tBert\nCora\tDora\nAnna\tCora\n");
  const OpenedParty opened = OpenParty(dir / "party.txt");
  EXPECT_EQ(opened.error, "");
  EXPECT_EQ(opened.party, (Party{{"Anna", "Anna, Anna"},
                                 {"Bert", "Anna"},
                                 {"Cora", "Cora, Anna"},
                                 {"Dora", "Cora"}}));
  EXPECT_EQ(opened.warnings,
            std::vector<std::string>{WithPaths(
                "\"DIR/settings-party.txt\": its 2 household labels do not "
                "match the lines of \"DIR/households-party.txt\" (edited by "
                "hand?); each household is labelled by its first member's "
                "name",
                {{"DIR", dir.path()}})});
}

TEST(PartyTest, RefusesAPartyWhoseSettingsAreWrong) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "settings-party.txt", "[Party]\nPaper=A3 size\n");
  const OpenedParty opened = OpenParty(dir / "party.txt");
  // The slash binds tighter than the plus, so the path is joined first and the quotes are put
  // around the whole of it.
  EXPECT_EQ(opened.error, "\"" + dir / "settings-party.txt" +
                              "\": Paper is \"A3 size\", not the name of a "
                              "paper");
  // The names file itself is good, but a refused settings file leaves the party empty rather than
  // half opened.
  EXPECT_TRUE(opened.party.empty());
}

TEST(PartyTest, SplitsPastedLines) {
  // CR LF, a lone CR and a lone LF each end a line. Blanks around a name are trimmed, and lines
  // that are empty or hold only a tab give no name.
  EXPECT_EQ(NamesInText(" Anna \r\nBert\rCora\n\n\t\nDora"),
            (std::vector<std::string>{"Anna", "Bert", "Cora", "Dora"}));
  EXPECT_EQ(NamesInText(""), std::vector<std::string>{});
}

// Left as it was, the earlier file would put Anna and Bert into one household again at the next
// opening. It is emptied, not removed, and an empty households file opens as no households.
TEST(PartyTest, SavingEmptiesAHouseholdsFileNoLongerNeeded) {
  TempDir dir;
  WriteFileBytes(dir / "households-party.txt", "Anna\tBert\n");
  ASSERT_EQ(SaveParty(dir / "party.txt", {{"Anna", ""}, {"Bert", ""}}, {}), "");
  EXPECT_EQ(ReadFileBytes(dir / "households-party.txt"), "");
  EXPECT_EQ(OpenParty(dir / "party.txt").party,
            (Party{{"Anna", ""}, {"Bert", ""}}));
}

// There is no settings file here, so the household takes its first member's name as its label. Zed
// costs a warning, not the opening, and Anna and Bert stay together.
TEST(PartyTest, TellsOfHouseholdMembersNotInTheParty) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\n");
  WriteFileBytes(dir / "households-party.txt", "Anna\tBert\tZed\n");
  const OpenedParty opened = OpenParty(dir / "party.txt");
  EXPECT_EQ(opened.error, "");
  EXPECT_EQ(opened.party,
            (Party{{"Anna", "Anna"}, {"Bert", "Anna"}, {"Cora", ""}}));
  EXPECT_EQ(opened.warnings,
            std::vector<std::string>{
                WithPaths("\"DIR/households-party.txt\", line 1: \"Zed\" is "
                          "not in the names file; left out of the household",
                          {{"DIR", dir.path()}})});
}

TEST(PartyTest, RefusesWhatIsNoPartyAndSaysWhy) {
  TempDir dir;
  WriteFileBytes(dir / "results.txt", "Sender\tReceiver\nA\tB\nB\tA\n");
  // The length is given because the bytes hold NULs, at which a plain C string would end. The
  // literal is split after \xFE because the A that follows is a hex digit and would be read as
  // part of the escape; the same holds for the E of ELF below.
  WriteFileBytes(dir / "utf16.txt", std::string("\xFF\xFE"
                                                "A\0\n\0",
                                                6));
  WriteFileBytes(dir / "binary", std::string("\x7F"
                                             "ELF\x02\x01\x01\0X\n",
                                             10));
  // One byte over the limit, and on the second line, so that the message has to count lines.
  WriteFileBytes(dir / "long.txt", "A\n" + std::string(kLongestLine + 1, 'x'));
  WriteFileBytes(dir / "huge.txt", "");
  // truncate lengthens the empty file to one byte over the limit without writing the bytes, so the
  // test stays quick.
  ASSERT_EQ(truncate((dir / "huge.txt").c_str(), kMaxPartyFileBytes + 1), 0);
  // Nobody writes to this pipe: an ordinary blocking open for reading would wait for a writer, and
  // the test would hang instead of failing.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "ours").c_str(), 0700), 0);
  WriteFileBytes(dir / "ours/party.txt", "A\nB\n");
  // A space stands where the tab should be. The names file beside it is good, so the refusal has
  // to come from the households file and name it.
  WriteFileBytes(dir / "ours/households-party.txt", "A B\n");
  // DIR in each message stands for the temporary directory, whose path differs from run to run.
  // The case with an empty file name opens the directory itself.
  const struct {
    std::string file, error;
  } cases[] = {
      {"results.txt",
       "\"DIR/results.txt\" looks like a results file (its first line is "
       "\"Sender\\tReceiver\"); give the file of names"},
      {"utf16.txt",
       "\"DIR/utf16.txt\" is UTF-16LE text; save it as UTF-8 and try again"},
      {"binary", "\"DIR/binary\" is not a names file but binary data"},
      {"long.txt",
       "\"DIR/long.txt\" is not a names file: line 2 is longer than 64 KiB"},
      {"huge.txt",
       "Cannot open \"DIR/huge.txt\": Too large for the window (16 MiB); "
       "draw it with frostle-draw"},
      {"fifo",
       "Cannot open \"DIR/fifo\": Not a regular file (a pipe or a device)"},
      {"", "Cannot read \"DIR/\": Is a directory"},
      {"gone.txt", "Cannot open \"DIR/gone.txt\": No such file or directory"},
      {"ours/party.txt",
       "\"DIR/ours/households-party.txt\" is not a households file: no line "
       "holds a tab between two members"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const OpenedParty opened = OpenParty(dir / c.file);
    EXPECT_EQ(opened.error, WithPaths(c.error, {{"DIR", dir.path()}}));
    EXPECT_TRUE(opened.party.empty());
  }
}

// Both files are really on disk; the faults come from the FaultEnv alone. A households file that
// was seen and then cannot be opened is an error, since taking it as absent would open the party
// without its households.
TEST(PartyTest, AFileThatVanishesIsNamed) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "households-party.txt", "Anna\tBert\n");
  const struct {
    const char* what;
    FaultEnv::Fault fault;
    std::string error;
  } cases[] = {
      {"the names file", FaultEnv::Fail(Op::kOpen, "party.txt", ENOENT),
       "Cannot open \"DIR/party.txt\": No such file or directory"},
      {"the households file, once seen",
       FaultEnv::Fail(Op::kOpen, "households-party.txt", ENOENT),
       "Cannot open \"DIR/households-party.txt\": No such file or directory"},
      {"the names file, while it is read",
       FaultEnv::Fail(Op::kRead, "party.txt", EIO),
       "Cannot read \"DIR/party.txt\": Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own FaultEnv, so no fault reaches the next one. It is declared before the
    // ScopedEnv that refers to it and so outlives it.
    FaultEnv env;
    env.Inject(c.fault);
    const ScopedEnv scoped(env);
    const OpenedParty opened = OpenParty(dir / "party.txt");
    EXPECT_EQ(opened.error, WithPaths(c.error, {{"DIR", dir.path()}}));
    EXPECT_TRUE(opened.party.empty());
  }
}

TEST(PartyTest, SavesEveryFileOrNone) {
  // All four files exist beforehand with bytes unlike those to be saved, so one left replaced
  // shows in the comparison at the end.
  const std::map<std::string, std::string> earlier{
      {"party.txt", "Anna\nBert\n"},
      {"households-party.txt", "Anna\tBert\n"},
      {"settings-party.txt", "[Party]\nNoMutualPairs=true\n"},
      {"avoid-party.txt", "Sender\tReceiver\nAnna\tBert\n"}};
  PartySettings settings;
  // A pair kept apart here and a shared household in the party below give the save something to
  // put into each file the loop names.
  settings.kept_apart = {{"Cora", "Dora"}};
  // Each file in turn cannot be put in place, after those before it were.
  for (const char* file :
       {"households-party.txt", "settings-party.txt", "avoid-party.txt"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    for (const auto& [name, bytes] : earlier) WriteFileBytes(dir / name, bytes);
    FaultEnv env;
    // The fault hits the step that puts the new file in place, not its writing. When
    // avoid-party.txt fails, the other files have already been replaced and have to be put back.
    env.Inject(FaultEnv::Fail(Op::kRenameat2, file, EACCES));
    const ScopedEnv scoped(env);
    EXPECT_EQ(SaveParty(dir / "party.txt",
                        {{"Cora", "Smith"}, {"Dora", "Smith"}}, settings),
              "Cannot save \"" + dir / file + "\": Permission denied");
    for (const auto& [name, bytes] : earlier) {
      EXPECT_EQ(ReadFileBytes(dir / name), bytes) << name;
    }
  }
}

TEST(PartyTest, AnAvoidFileIsRefusedAsFrostleDrawRefusesIt) {
  TempDir dir;
  WriteFileBytes(dir / "last.txt", "Sender\tReceiver\nA\tB\n");
  WriteFileBytes(dir / "names.txt", "A\nB\n");
  // A results file with its heading line serves as an avoid file, while plain names without a tab
  // do not.
  EXPECT_EQ(CheckAvoidFile(dir / "last.txt"), "");
  EXPECT_EQ(CheckAvoidFile(dir / "names.txt"),
            "\"" + dir / "names.txt" +
                "\" is not an avoid file: no line holds a tab between a "
                "giver and a receiver");
}

using FullDiskTest = SmallDiskTest;

// The draw's files are protected by what they are, not by how their path is spelt: every save here
// goes through a symbolic link to the same directory.
TEST(PartyTest, NeverSavesOverAFileTheDrawReads) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "last.txt", "Sender\tReceiver\nAnna\tBert\n");
  std::string error;
  const std::unique_ptr<DrawnParty> drawn =
      DrawParty({{"Anna", ""}, {"Bert", ""}}, {}, Seed::Number(1), &error);
  // An ASSERT, since drawn is dereferenced below.
  ASSERT_NE(drawn, nullptr) << error;
  const std::vector<std::string> kept{dir / "last.txt", dir / "party.txt"};
  // Each is named otherwise, through a link.
  ASSERT_EQ(::symlink(dir.path().c_str(), (dir / "here").c_str()), 0);
  for (const std::string& file : kept) {
    SCOPED_TRACE(file);
    // Cutting the directory off the kept path leaves "/last.txt", so the other name becomes
    // DIR/here/last.txt, which leads to the same file.
    const std::string other = dir / "here" + file.substr(dir.path().size());
    const std::string refused = "Cannot save \"" + other + "\": It is \"" +
                                file +
                                "\", which the draw reads; save "
                                "elsewhere";
    EXPECT_EQ(SavePairs(other, *drawn, kept), refused);
#if FROSTLE_HAVE_PRINT
    EXPECT_EQ(SaveSlipsPdf(other, *drawn, *PaperNamed("a4"), "", kept),
              refused);
#endif
  }
  // The message alone would not prove it: the bytes show that nothing was written before the
  // refusal.
  EXPECT_EQ(ReadFileBytes(dir / "party.txt"), "Anna\nBert\n");
  EXPECT_EQ(ReadFileBytes(dir / "last.txt"), "Sender\tReceiver\nAnna\tBert\n");
}

// A large party is saved on a nearly full disk in each way the organiser can save it. Every save
// must name the file that did not fit and leave the files of before as they were.
TEST_F(FullDiskTest, LeavesEveryEarlierFileAsItWas) {
  WriteFileBytes(disk_ / "party.txt", "Anna\nBert\n");
  WriteFileBytes(disk_ / "households-party.txt", "Anna\tBert\n");
  WriteFileBytes(disk_ / "frostled-party.txt", "Sender\tReceiver\nA\tB\n");
  Party party;
  for (int i = 0; i < 500; ++i) {
    // Halving the number puts two people in each household: persons 0 and 1 in Household 0,
    // persons 498 and 499 in Household 249.
    party.push_back({"Person number " + std::to_string(i),
                     "Household " + std::to_string(i / 2)});
  }
  std::string error;
  // Drawn before the disk is filled, so that only the saves below can run short of room.
  const std::unique_ptr<DrawnParty> drawn =
      DrawParty(party, {}, Seed::Number(1), &error);
  ASSERT_NE(drawn, nullptr) << error;
  WriteFileBytes(disk_ / "settings-party.txt", "[Party]\n");
  // Room for the names file, not for the households file beside it.
  LeaveFree(3);
  const std::string full = "\": No space left on device";
  EXPECT_EQ(SaveParty(disk_ / "party.txt", party, {}),
            "Cannot write \"" + disk_ / "households-party.txt" + full);
  // Room for the names, households and settings files, not for the pairs
  // kept apart.
  PartySettings settings;
  // Five hundred pairs make the avoid file the large one, while the party saved with it has just
  // two names; so the save gets past the other files and fails at the last.
  for (const Person& person : party) {
    settings.kept_apart.push_back({person.name, party.front().name});
  }
  EXPECT_EQ(
      SaveParty(disk_ / "party.txt", {{"Anna", "x"}, {"Bert", "x"}}, settings),
      "Cannot write \"" + disk_ / "avoid-party.txt" + full);
  EXPECT_EQ(SavePairs(disk_ / "frostled-party.txt", *drawn, {}),
            "Cannot write \"" + disk_ / "frostled-party.txt" + full);
  EXPECT_EQ(SaveSlips(disk_ / "slips", *drawn, ""),
            "Cannot write \"" + disk_ / "slips/Person number 3.txt" + full);
#if FROSTLE_HAVE_PRINT
  WriteFileBytes(disk_ / "slips.pdf", "earlier");
  EXPECT_EQ(
      SaveSlipsPdf(disk_ / "slips.pdf", *drawn, *PaperNamed("a4"), "", {}),
      "Cannot write \"" + disk_ / "slips.pdf" + full);
  EXPECT_EQ(ReadFileBytes(disk_ / "slips.pdf"), "earlier");
#endif
  // Checked after all the failed saves, so a file changed by one of them is caught here.
  EXPECT_EQ(ReadFileBytes(disk_ / "party.txt"), "Anna\nBert\n");
  EXPECT_EQ(ReadFileBytes(disk_ / "households-party.txt"), "Anna\tBert\n");
  EXPECT_EQ(ReadFileBytes(disk_ / "settings-party.txt"), "[Party]\n");
  // There was no such file before, so none may stay behind, not even a partly written one.
  EXPECT_FALSE(PathExists(disk_ / "avoid-party.txt"));
  EXPECT_EQ(ReadFileBytes(disk_ / "frostled-party.txt"),
            "Sender\tReceiver\nA\tB\n");
  // The save failed at a slip inside the directory; the directory and the slips already written
  // have to go with it.
  EXPECT_FALSE(PathExists(disk_ / "slips"));
}

}  // namespace
}  // namespace frostle
