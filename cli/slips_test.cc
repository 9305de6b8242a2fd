// SPDX-License-Identifier: MIT
#include "slips/slips.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "names/quote.h"
#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using namespace std::string_literals;

// Tests slips from the inside out. The pieces come first, called directly: file names made from
// givers' names, then the text of a slip with its padding, wishes, budget and note. Then slips go
// to disk, mostly through RunCli in a TempDir, and Tree reads them back to be compared with what
// SlipText gives. One test drives a PendingFolder by hand, in the order Check, Create, WriteSlips,
// Stage, PublishTogether. The last one runs over a table of slips folders, with a FaultEnv
// recording what the program does.
TEST(SlipFileNameTest, MakesAGiversNameSafeForAFileName) {
  // Of the 255 bytes a file name may have, ".txt" takes 4, which leaves 251 for the name; " (12)"
  // takes 5 more, which leaves 246.
  const std::string long_name(300, 'x');
  // 2-, 3- and 4-byte characters, cut where one would be split.
  const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC",
                    smile = "\xF0\x9F\x98\x80";
  // With 250 x's the two-byte character would end at byte 252, one past the 251 left, so all of it
  // goes; after 249 x's it just fits. The longer characters are tried on both sides of the same
  // limit.
  const struct {
    std::string giver, suffix, file_name;
  } cases[] = {
      {"Anna", "", "Anna.txt"},
      {"Anna Lee", "", "Anna Lee.txt"},
      {"\xC3\x89mile", "", "\xC3\x89mile.txt"},
      {"AC/DC", "", "AC_DC.txt"},
      {"/", "", "_.txt"},
      {"A\0B"s, "", "A_B.txt"},
      {"a\"b*c:d<e>f?g\\h|i", "", "a_b_c_d_e_f_g_h_i.txt"},
      {"tab\there\x7F", "", "tab_here_.txt"},
      {"\x1B[31mred", "", "_[31mred.txt"},
      {"\xB0Zo\xEB", "", "_Zo_.txt"},  // bytes that are not UTF-8
      {"\xC2\x85x", "", "__x.txt"},    // a C1 control character
      {".", "", "_..txt"},
      {"..", "", "_...txt"},
      {".hidden", "", "_.hidden.txt"},
      {"-rf", "", "_-rf.txt"},
      {"Anna", " (2)", "Anna (2).txt"},
      {long_name, "", std::string(251, 'x') + ".txt"},
      {long_name, " (12)", std::string(246, 'x') + " (12).txt"},
      {std::string(250, 'x') + e_acute, "", std::string(250, 'x') + ".txt"},
      {std::string(249, 'x') + e_acute, "",
       std::string(249, 'x') + e_acute + ".txt"},
      {std::string(249, 'x') + euro, "", std::string(249, 'x') + ".txt"},
      {std::string(248, 'x') + euro, "", std::string(248, 'x') + euro + ".txt"},
      {std::string(248, 'x') + smile, "", std::string(248, 'x') + ".txt"},
      {std::string(247, 'x') + smile, "",
       std::string(247, 'x') + smile + ".txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlipFileName(c.giver, c.suffix), c.file_name) << Quoted(c.giver);
    EXPECT_LE(SlipFileName(c.giver, c.suffix).size(), 255u);
  }
}

// The giver "Anna (2)" finds that name taken by the second Anna and gets a number of its own.
// "ANNA" counts as a fourth Anna, after the plain name, (2) and (3). For "anna (2)" both the plain
// name and "anna (2) (2)" are taken but for letter case, so it ends at (3).
TEST(SlipFileNamesTest, TellsApartGiversWhoseFileNamesWouldBeAlike) {
  SenderList senders;
  for (const char* name : {"Anna", "Bert", "Anna", "a/b", "a_b", "Anna (2)",
                           "Anna", "ANNA", "anna (2)"}) {
    senders.Append(name);
  }
  MemoryBudget budget(0);
  Charged charged(budget);
  // Also in other letter case, which FAT does not tell apart.
  EXPECT_EQ(SlipFileNames(senders, charged),
            (std::vector<std::string>{"Anna.txt", "Bert.txt", "Anna (2).txt",
                                      "a_b.txt", "a_b (2).txt",
                                      "Anna (2) (2).txt", "Anna (3).txt",
                                      "ANNA (4).txt", "anna (2) (3).txt"}));
}

TEST(SlipFileNamesTest, ChargesItsTableToTheBudget) {
  SenderList senders;
  // The names are appended before the limit is in force, so that it meets only the steps after
  // ScopedEnv.
  for (int i = 0; i < 1000; ++i) senders.Append("Anna " + std::to_string(i));
  FaultEnv small_memory;
  // Room for the bare string objects of 1000 names and no more: the table must be refused with
  // std::bad_alloc, not built uncharged.
  small_memory.LimitMemory(1000 * sizeof(std::string));
  ScopedEnv scoped(small_memory);
  MemoryBudget budget(0);
  Charged charged(budget);
  EXPECT_THROW(SlipFileNames(senders, charged), std::bad_alloc);
}

// The greeting from Anna to Bert is 46 bytes with its line end, so size 47 puts one blank before
// the line end and 49 puts three. A size at or below 46 adds nothing and cuts nothing. The note
// comes after the padded line and is not counted in size.
TEST(SlipTextTest, PadsWithBlanksBeforeTheLineEnd) {
  const struct {
    std::string giver, receiver;
    size_t size;
    std::string text;
    std::string note = "";
  } cases[] = {
      {"Anna", "Bert", 47,
       "Hello Anna, you are the Secret Santa of Bert! \n20 EUR, 24/12\n",
       "20 EUR, 24/12"},
      {"Anna", "Bert", 0, "Hello Anna, you are the Secret Santa of Bert!\n"},
      {"Anna", "Bert", 46, "Hello Anna, you are the Secret Santa of Bert!\n"},
      {"Anna", "Bert", 49,
       "Hello Anna, you are the Secret Santa of Bert!   \n"},
      {"", "", 0, "Hello , you are the Secret Santa of !\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.giver + ">" + c.receiver + " " + std::to_string(c.size));
    EXPECT_EQ(SlipText(c.giver, c.receiver, c.size, c.note), c.text);
  }
}

TEST(SlipTextTest, WrapsTheWishesAndNeverCutsAWord) {
  // Nine characters of two bytes each. The line is expected to break after five such words, just
  // as with nine, so the width is counted in characters and not in bytes.
  const std::string nine = "abcdefghi", e9 = "\xC3\xA9\xC3\xA9\xC3\xA9"
                                             "\xC3\xA9\xC3\xA9\xC3\xA9"
                                             "\xC3\xA9\xC3\xA9\xC3\xA9";
  // Joins count copies of word with single blanks: five copies of nine take 5 * 9 + 4 = 49
  // columns. A count below 1 still gives one word.
  const auto words = [](const std::string& word, int count) {
    std::string text = word;
    for (int k = 1; k < count; ++k) text += " " + word;
    return text;
  };
  // Longer than a line may be, yet expected whole, on a line of its own.
  const std::string long_word(80, 'x');
  // A sixth word would bring the first line to 73 columns, while the seven words of the second
  // take 69, so the limit lies between the two. Line breaks in the wishes are kept, "\r\n" as a
  // single one, and so is an empty line between them; a tab becomes a blank.
  const struct {
    std::string wishes, lines;
  } cases[] = {
      {"", ""},
      {" \r\n ", ""},
      {"  socks  ", "Their wishes: socks\n"},
      // 13 + 5 * 10 columns, then 9 + 6 * 10.
      {words(nine, 12),
       "Their wishes: " + words(nine, 5) + "\n" + words(nine, 7) + "\n"},
      {words(e9, 6), "Their wishes: " + words(e9, 5) + "\n" + e9 + "\n"},
      {"a " + long_word + " b\tc", "Their wishes: a\n" + long_word + "\nb c\n"},
      {"tea,\r\n\"green\"\rsocks\n\nbooks",
       "Their wishes: tea,\n\"green\"\nsocks\n\nbooks\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WishesLines(c.wishes), c.lines) << Quoted(c.wishes);
  }
}

TEST(SlipTextTest, TellsTheWishesAndTheBudgetBeforeTheNote) {
  // The blanks at both ends go, while "\r" and "\n" inside become a blank each, so the budget
  // stays on one line.
  EXPECT_EQ(BudgetLine(" 20\r\nEUR "), "Your budget: 20  EUR\n");
  EXPECT_EQ(BudgetLine(" "), "");
  EXPECT_EQ(SlipText("A", "B", 92, "24/12", "tea", "5"),
            "Hello A, you are the Secret Santa of B!" + std::string(19, ' ') +
                "\nTheir wishes: tea\nYour budget: 5\n24/12\n");
  EXPECT_EQ(SlipText("A", "B", 0, "", "", "5"),
            "Hello A, you are the Secret Santa of B!\nYour budget: 5\n");
}

// Using the longest name as both giver and receiver gives a size that no pair of the list can
// exceed, whoever is drawn, so the size can be known without looking at the receivers.
TEST(SlipSizeTest, IsTheSizeOfASlipNamingTheLongestNameTwice) {
  SenderList senders;
  for (const char* name : {"Al", "Bernadette", "Cy", "Dorothea"}) {
    senders.Append(name);
  }
  EXPECT_EQ(SlipSize(senders), SlipText("Bernadette", "Bernadette").size());
}

TEST(WriteSlipsTest, GivesEveryGiverASlipOfOneSizeNamingTheirReceiver) {
  TempDir dir;
  const std::string names = "Al\nBernadette\nAl\n.Cy\nDorothea Mae\n";
  WriteFileBytes(dir / "party.txt", names);
  // A umask that would leave the slips folder closed even to its owner.
  const mode_t old_mask = ::umask(0277);
  // The mask belongs to the whole process, so it is put back right after the run, before a failing
  // ASSERT could leave the test.
  const CliRun run =
      RunCli({"-s", "2", "--slips", dir / "slips", dir / "party.txt"});
  ::umask(old_mask);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Wrote the pairs to \"" + (dir / "frostled-party.txt") +
                         "\"\nWrote 5 slips to \"" + (dir / "slips") + "\"\n");
  struct stat info;
  ASSERT_EQ(::stat((dir / "slips").c_str(), &info), 0);
  // Under the mask 0277 a plain mkdir with 0700 would give 0500, a folder its owner could not
  // write into; the slips' 0600 would likewise become 0400.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // The results file tells who gives to whom; each slip must say the same,
  // and all slips are as long as the longest.
  std::istringstream results(ReadFileBytes(dir / "frostled-party.txt"));
  std::string line;
  // The first line of the results is dropped; the pairs start on the second.
  std::getline(results, line);
  std::map<std::string, std::pair<std::string, std::string>> pairs;
  const size_t size = SlipText("Dorothea Mae", "Dorothea Mae").size();
  // In the order of the names file, so that each file name meets the results line of its own
  // giver. The second Al and the leading dot of .Cy are what change the file names here.
  for (const char* file : {"Al.txt", "Bernadette.txt", "Al (2).txt", "_.Cy.txt",
                           "Dorothea Mae.txt"}) {
    ASSERT_TRUE(std::getline(results, line));
    const size_t tab = line.find('\t');
    pairs[file] = {line.substr(0, tab), line.substr(tab + 1)};
  }
  std::map<std::string, std::string> expected;
  for (const auto& [file, pair] : pairs) {
    expected[file] = SlipText(pair.first, pair.second, size);
    ASSERT_EQ(::stat((dir / "slips/" + file).c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
  }
  // Comparing the whole tree also catches a slip too many in the folder.
  EXPECT_EQ(Tree(dir / "slips"), expected);
}

// What `ls -l` shows of the slips tells nothing: every slip of every draw
// of a names file has one size.
TEST(WriteSlipsTest, SlipsOfEveryDrawOfANamesFileHaveOneSize) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Al\nBernadette\nCy\nDorothea Mae\nEd\n");
  // A set keeps equal sizes once, so the 20 draws of 5 slips must leave a single element.
  std::set<uintmax_t> sizes;
  for (int seed = 1; seed <= 20; ++seed) {
    const std::string run = std::to_string(seed);
    // Each seed gets its own results file and slips folder, since a folder that holds files is
    // refused.
    ASSERT_EQ(RunCli({"-s", run, "-o", dir / ("pairs" + run), "--slips",
                      dir / ("slips" + run), dir / "party.txt"})
                  .status,
              0);
    for (const auto& slip :
         std::filesystem::directory_iterator(dir / ("slips" + run))) {
      sizes.insert(slip.file_size());
    }
  }
  EXPECT_EQ(sizes, std::set<uintmax_t>{
                       SlipText("Dorothea Mae", "Dorothea Mae").size()});
}

TEST(WriteSlipsTest, WritesTheSlipsOfTheGiversAtPositionsOnly) {
  TempDir dir;
  SenderList senders;
  ReceiverList receivers;
  std::vector<NameRef> refs;
  for (const char* name : {"Al", "Bo", "Cy", "Di"}) {
    refs.push_back(senders.Append(name));
  }
  // By position, Al gives to Bo, Bo to Cy, Cy to Di and Di to Al.
  for (int i : {1, 2, 3, 0}) receivers.Append(refs[i]);
  MemoryBudget budget(0);
  Charged charged(budget);
  // File names are made for all four givers, though two slips are written, because positions index
  // this list as well as senders.
  const std::vector<std::string> names = SlipFileNames(senders, charged);
  PendingFolder folder;
  ASSERT_EQ(folder.Check(dir / "slips"), "");
  ASSERT_EQ(folder.Create(), "");
  const int32_t positions[] = {1, 3};
  std::vector<int64_t> told;
  WriteSlips(folder, names, senders, receivers, positions, "",
             [&](int64_t done, int64_t total) {
               // The total is the number of positions asked for, not of senders.
               EXPECT_EQ(total, 2);
               told.push_back(done);
             });
  // Nothing is expected at dir/slips until the folder has been staged and then published; a null
  // refused means that it went in place.
  folder.Stage({});
  PendingOutput* const outputs[] = {&folder};
  ASSERT_EQ(PublishTogether(outputs).refused, nullptr);
  // The size comes from all the senders, not just from the givers at positions, so slips written
  // later for the others would be as long.
  const size_t size = SlipSize(senders);
  EXPECT_EQ(Tree(dir / "slips"), (std::map<std::string, std::string>{
                                     {"Bo.txt", SlipText("Bo", "Cy", size)},
                                     {"Di.txt", SlipText("Di", "Al", size)}}));
  EXPECT_EQ(told, (std::vector<int64_t>{1, 2}));
}

TEST(WriteSlipsTest, EndsEverySlipWithTheNote) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  // Markup characters and a byte that is not UTF-8 must reach the slip unchanged.
  const std::string note = "20 EUR & <b>\xff</b>";
  const CliRun run = RunCli(
      {"-s1", "--note", note, "--slips", dir / "slips", dir / "party.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Tree(dir / "slips"),
            (std::map<std::string, std::string>{
                {"Anna.txt", SlipText("Anna", "Bert", 0, note)},
                {"Bert.txt", SlipText("Bert", "Anna", 0, note)}}));
}

// One state of the disk with the path given to --slips. An empty reason makes the test expect
// written slips, any other a refusal that changes nothing.
struct FolderCase {
  // Also the name of the case in the suite, so it must be unique and made of letters, digits and
  // underscores.
  const char* what;
  // Sets the scene in dir; the slips go to dir/slips.
  void (*scene)(const TempDir& dir);
  // The slips folder's path after dir.
  const char* folder;
  // After the quoted path; "" when the slips are written.
  std::string reason;
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const FolderCase& c) {
  return out << c.what;
}

class SlipsFolderTest : public ::testing::TestWithParam<FolderCase> {};

// A new or empty folder takes the slips; anything else is refused before
// anything is written, and the earlier results stay.
TEST_P(SlipsFolderTest, TakesOnlyANewOrEmptyFolder) {
  const FolderCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "frostled-party.txt", "last year's");
  c.scene(dir);
  // Taken after the scene is set, so that what the scene made counts as the state to be kept.
  const std::map<std::string, std::string> before = Tree(dir.path());
  // Joined as plain text, so that the endings "/slips/" and "/." reach the program as they stand.
  const std::string folder = dir.path() + c.folder;
  // No fault is injected; this Env is there for its record of calls, which Changes counts below.
  FaultEnv env;
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli({"-s1", "--slips", folder, dir / "party.txt"});
  }
  if (c.reason.empty()) {
    ASSERT_EQ(run.status, 0) << run.err;
    // 46 is the length of a greeting between two four-letter names with its line end, so these
    // slips carry no padding.
    EXPECT_EQ(Tree(dir / "slips"),
              (std::map<std::string, std::string>{
                  {"Anna.txt", SlipText("Anna", "Bert", 46)},
                  {"Bert.txt", SlipText("Bert", "Anna", 46)}}));
    return;
  }
  // Also catches something written and then taken back, which comparing the trees alone would
  // miss.
  EXPECT_EQ(Changes(env), 0u) << "something was written first";
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "frostle-draw: \"" + folder + "\": " + c.reason + "\n");
  // The tree includes last year's results, which must survive the refusal.
  EXPECT_EQ(Tree(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlipsFolderTest,
    ::testing::Values(
        FolderCase{"new", [](const TempDir&) {}, "/slips", ""},
        FolderCase{"new_with_a_slash", [](const TempDir&) {}, "/slips/", ""},
        FolderCase{"empty",
                   [](const TempDir& d) {
                     ASSERT_EQ(::mkdir((d / "slips").c_str(), 0755), 0);
                   },
                   "/slips", ""},
        FolderCase{"holding_a_hidden_file",
                   [](const TempDir& d) {
                     ASSERT_EQ(::mkdir((d / "slips").c_str(), 0755), 0);
                     // A hidden file counts, even an empty one.
                     WriteFileBytes(d / "slips/.old", "");
                   },
                   "/slips",
                   "Holds files already; the slips need a new or empty "
                   "folder"},
        FolderCase{"holding_a_folder",
                   [](const TempDir& d) {
                     ASSERT_EQ(::mkdir((d / "slips").c_str(), 0755), 0);
                     // So does a folder with nothing in it.
                     ASSERT_EQ(::mkdir((d / "slips/2025").c_str(), 0755), 0);
                   },
                   "/slips",
                   "Holds files already; the slips need a new or empty "
                   "folder"},
        FolderCase{"a_file",
                   [](const TempDir& d) { WriteFileBytes(d / "slips", ""); },
                   "/slips", "Not a directory"},
        FolderCase{"a_link",
                   [](const TempDir& d) {
                     ASSERT_EQ(::mkdir((d / "empty").c_str(), 0755), 0);
                     // The target is relative to the link's own folder, so the link leads to an
                     // empty folder that would do if it were named directly; it is the link that
                     // is refused.
                     ASSERT_EQ(::symlink("empty", (d / "slips").c_str()), 0);
                   },
                   "/slips", "A symbolic link, which is not followed"},
        FolderCase{"the_current_folder", [](const TempDir&) {}, "/.",
                   "Give the slips a new or empty folder by its name"},
        FolderCase{"below_a_missing_folder", [](const TempDir&) {}, "/no/slips",
                   "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace frostle
