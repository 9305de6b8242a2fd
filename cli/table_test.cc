// SPDX-License-Identifier: MIT
// Parties kept as a spreadsheet's table, and the details of people beside
// a names file, drawn as frostle-draw draws them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/read_table.h"
#include "slips/slips.h"
#include "testing/cli_test_util.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using namespace std::literals;

// A spreadsheet's party: a household of four, two households sharing
// Emma, a couple and someone alone, with a column the draw does not know.
const char kTable[] =
    "\xEF\xBB\xBFName,Household,Shoe size,E-mail\r\n"
    "Alma,Berg,38,alma@example.org\r\n"
    "Bert,Berg,,\r\n"
    "Cora,Berg,,\r\n"
    "Dirk,Berg,,\r\n"
    "Emma,\"Falk, Jansen\",,\r\n"
    ",,42,nobody@example.org\r\n"
    "Finn,Falk,,\r\n"
    "Gus,Gray,,\r\n"
    "Hedy, Gray ,,\r\n"
    "Ivan,,,\r\n"
    "\"Jane\",Jansen,,";
// The same party as a names file and a households file.
const char kNames[] =
    "Alma\nBert\nCora\nDirk\nEmma\nFinn\nGus\nHedy\nIvan\nJane\n";
// Each line is one household, its people split by tabs. Emma stands on two lines because her cell
// in the table, "Falk, Jansen", names two households; Ivan, whose cell is empty, stands on none.
const char kHouseholds[] =
    "Alma\tBert\tCora\tDirk\nEmma\tFinn\nEmma\tJane\nGus\tHedy\n";

// The table and the two plain files are drawn with the same seed, so equal bytes mean that both
// ways of reading gave the draw the same names in the same order and the same households. The row
// without a name must therefore be skipped, and " Gray " with its spaces must match "Gray".
TEST(TableDrawTest, DrawsATableAsItsNamesAndHouseholdsFiles) {
  TempDir dir;
  WriteFileBytes(dir / "party.csv", kTable);
  WriteFileBytes(dir / "party.txt", kNames);
  WriteFileBytes(dir / "households.txt", kHouseholds);
  for (int seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    const std::string s = std::to_string(seed);
    const CliRun table = RunCli({"-s", s, dir / "party.csv"});
    ASSERT_EQ(table.status, 0) << table.err;
    // Nothing on stderr: neither the unknown "Shoe size" column nor the row that has no name earns
    // a warning.
    EXPECT_EQ(table.err, "");
    const CliRun names = RunCli(
        {"-s", s, "--households", dir / "households.txt", dir / "party.txt"});
    ASSERT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(ReadFileBytes(dir / "frostled-party.csv"),
              ReadFileBytes(dir / "frostled-party.txt"));
  }
}

// The format must be found although the extension is in capitals, and the name column although its
// header is in small letters and comes second. " Anna " loses its spaces, and the row holding only
// a tab adds nobody.
TEST(TableDrawTest, ReadsATabSeparatedTable) {
  TempDir dir;
  WriteFileBytes(dir / "Party.TSV", "Budget\tname\nx\t Anna \n\t\nx\tBert\n");
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  ASSERT_EQ(RunCli({"-s1", dir / "Party.TSV"}).status, 0);
  ASSERT_EQ(RunCli({"-s1", dir / "party.txt"}).status, 0);
  EXPECT_EQ(ReadFileBytes(dir / "frostled-Party.TSV"),
            ReadFileBytes(dir / "frostled-party.txt"));
}

TEST(TableDrawTest, RefusesATableItCannotReadNamingTheLine) {
  TempDir dir;
  // DIR in an expected error stands for the temporary directory, which InDir fills in. The NUL
  // case needs the s suffix: a plain literal would end at the NUL and the file would lose the very
  // byte under test. In the last case the row with only an address counts as no name, which leaves
  // Ann alone.
  const struct {
    std::string table, error;
  } cases[] = {
      {"Who,Mail\nAnn,a@x\n",
       "\"DIR/party.csv\", line 1: no Name column among the headers \"Who\", "
       "\"Mail\""},
      {"Name,Wishes\nAnn,\"tea\nBo,x\n",
       "\"DIR/party.csv\", line 2: a cell's opening quote is never closed"},
      {"Name\nAnn\nBo\0\n"s,
       "\"DIR/party.csv\", line 3: a NUL byte; a table holds text"},
      {"Name,Mail\n,a@x\nAnn,\n",
       "\"DIR/party.csv\": Only one name, \"Ann\"; a "
       "draw needs two"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir / "party.csv", c.table);
    const CliRun run = RunCli({dir / "party.csv"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, InDir("frostle-draw: " + c.error + "\n", dir));
    // The cases share one directory, so a result file left by an earlier case would fail here as
    // well.
    EXPECT_FALSE(PathExists(dir / "frostled-party.csv"));
  }
}

// The wishes of each receiver and the budget of each giver on its slip,
// every slip of one size whoever it names.
TEST(TableDrawTest, PutsTheWishesAndTheBudgetOnTheSlips) {
  TempDir dir;
  // The cells as they should read once unquoted: the doubled quotes around "any" in the CSV become
  // single ones, and the comma inside the quotes does not split the cell.
  const std::map<std::string, std::string> wishes = {
      {"Al", "a book, \"any\" book"}, {"Bo", ""}, {"Cy", "tea"}, {"Di", ""}};
  const std::map<std::string, std::string> budgets = {
      {"Al", ""}, {"Bo", "20 EUR"}, {"Cy", ""}, {"Di", "5"}};
  WriteFileBytes(dir / "party.csv",
                 "Name,Wishes,Budget\nAl,\"a book, \"\"any\"\" book\",\nBo,,20 "
                 "EUR\nCy,tea,\nDi,,5\n");
  // The common size allows for two names of two letters (2 * 2), the longest wishes, Al's, and the
  // longest budget, Bo's. Both meet on one slip only when Bo gives to Al, yet the size must be the
  // same in draws where that does not happen.
  const size_t size = SlipText("", "").size() + 2 * 2 +
                      WishesLines(wishes.at("Al")).size() +
                      BudgetLine(budgets.at("Bo")).size();
  std::set<uintmax_t> sizes;
  for (int seed = 1; seed <= 8; ++seed) {
    const std::string slips = dir / ("slips" + std::to_string(seed));
    const CliRun run = RunCli({"-s", std::to_string(seed), "--note", "24/12",
                               "--slips", slips, dir / "party.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& [giver, receiver] :
         ResultPairSet(ReadFileBytes(dir / "frostled-party.csv"))) {
      // The wishes are looked up by receiver and the budget by giver; swapping the two would show
      // a giver their own wishes.
      EXPECT_EQ(ReadFileBytes(slips + "/" + giver + ".txt"),
                SlipText(giver, receiver, size, "24/12", wishes.at(receiver),
                         budgets.at(giver)));
    }
    // Sizes are gathered over the eight seeds together, so a size that changed with the pairs
    // drawn would show up as a second entry in the set.
    for (const auto& slip : std::filesystem::directory_iterator(slips)) {
      sizes.insert(slip.file_size());
    }
  }
  EXPECT_EQ(sizes.size(), 1u);
}

TEST(TableDrawTest, TakesTheDetailsOfPeopleBesideANamesFileWithParty) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "people-party.txt",
                 "Name\tE-mail\tWishes\tBudget\nAnna\t\tbooks\t10\n"
                 "Zed\t\ttea\t\nBert\t\t\t\n");
  // No seed is given: two people can only give to each other, so the pairs are known beforehand.
  const CliRun run =
      RunCli({"--party", dir / "party.txt", "--slips", dir / "slips"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            InDir("frostle-draw: warning: \"DIR/people-party.txt\", line 3: "
                  "\"Zed\" is not in the names file; ignored\n",
                  dir));
  // Either slip names two people of four letters, so "Anna" twice gives the right length whichever
  // way round they stand.
  const size_t size = SlipText("Anna", "Anna").size() +
                      WishesLines("books").size() + BudgetLine("10").size();
  EXPECT_EQ(
      Tree(dir / "slips"),
      (std::map<std::string, std::string>{
          {"Anna.txt", SlipText("Anna", "Bert", size, "", "", "10")},
          {"Bert.txt", SlipText("Bert", "Anna", size, "", "books", "")}}));
  // Without --party the people file is not read.
  ASSERT_EQ(RunCli({dir / "party.txt", "--slips", dir / "plain"}).status, 0);
  EXPECT_EQ(ReadFileBytes(dir / "plain/Bert.txt"), SlipText("Bert", "Anna"));
}

}  // namespace
}  // namespace frostle
