// SPDX-License-Identifier: MIT
#include "people/party_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_util.h"

namespace frostle {
namespace {

using namespace std::literals;
using Rows = std::vector<PartyRow>;

TEST(PartyTableTest, FindsColumnsByTheirHeadersInAnyOrder) {
  const PartyTable table = ParsePartyTable(
      "Wish list;,E-Mail Address , notes,NAME,family,BUDGET,name\n"
      "socks,ann@x,hi,Ann,Lee,20 EUR,Bo\n",
      TableFormat::kCsv, "party.csv");
  // The key "wishlist;" matches no alias, so "socks" is left out, and the second name column loses
  // to the first, so "Bo" is too.
  EXPECT_EQ(table.rows, (Rows{{"Ann", "Lee", "ann@x", "", "20 EUR"}}));
  const std::vector<std::string> header = {"E-mail", "Wishes", "Group",
                                           "Mail",   "Who",    "Name"};
  EXPECT_EQ(GuessColumns(header),
            (ColumnMap{Column::kEmail, Column::kWishes, Column::kHousehold,
                       Column::kOther, Column::kOther, Column::kName}));
}

TEST(PartyTableTest, TakesTheColumnsItIsGiven) {
  const std::string text = "Who,Mail,Wish\nAnn,ann@x,tea\nBo\n";
  const TableHeader header =
      HeaderOfTable(text, TableFormat::kCsv, "party.csv");
  EXPECT_EQ(header.cells, (std::vector<std::string>{"Who", "Mail", "Wish"}));
  EXPECT_EQ(header.guess,
            (ColumnMap{Column::kOther, Column::kEmail, Column::kWishes}));
  // Overrides the guess, which found no name column. The map is one shorter than the header, so
  // Wish lies past its end and "tea" is dropped like the e-mail address.
  const ColumnMap columns = {Column::kName, Column::kOther};
  const PartyTable table =
      ParsePartyTable(text, TableFormat::kCsv, "party.csv", &columns);
  EXPECT_EQ(table.rows,
            (Rows{{"Ann", "", "", "", ""}, {"Bo", "", "", "", ""}}));
}

TEST(PartyTableTest, KeepsRowsWithSomethingKnownAndTheirLines) {
  const PartyTable table =
      ParsePartyTable("Name\tNote\tBudget\n\tonly a note\n\t\t10\nAnn\n",
                      TableFormat::kTsv, "party.tsv");
  EXPECT_EQ(table.rows,
            (Rows{{"", "", "", "", "10"}, {"Ann", "", "", "", ""}}));
  EXPECT_EQ(table.lines, (std::vector<int64_t>{3, 4}));
}

// The error that parsing text throws, "" for none.
std::string ParsingError(std::string_view text) {
  try {
    ParsePartyTable(text, TableFormat::kCsv, "party.csv");
  } catch (const TableError& error) {
    return error.what();
  }
  return "";
}

TEST(PartyTableTest, RefusesATableItCannotTake) {
  EXPECT_EQ(ParsingError("\n\n"),
            "\"party.csv\", line 1: no header row; the "
            "table is empty");
  EXPECT_EQ(ParsingError("\nWho,\"E\nmail\",\xFF\n"),
            "\"party.csv\", line 2: no Name column among the headers \"Who\", "
            "\"E\\x0amail\", \"\\xff\"");
  EXPECT_EQ(ParsingError("Name,Wishes\nAnn,\"a\nb\"\n\"Bo\r\nCy\",x\n"),
            "\"party.csv\", line 4: a name holds a line break");
}

// Cells that only quoting keeps whole, and bytes that are not UTF-8.
const Rows kAwkward = {
    {"Ann \"Nan\" Lee", "Lee, Ng", "ann@example.org", "tea, \"green\"\nsocks",
     "20 EUR"},
    {"Zo\xEB", "", "", "\xFF\xFE", ""},
    {" Bo ", "", "", "", ",\r\n\"\t"},
    {"", "", "", "", "5"},
};

TEST(PartyTableTest, ReadsBackWhatItWrote) {
  for (const TableFormat format : {TableFormat::kCsv, TableFormat::kTsv}) {
    Rows rows = kAwkward;
    // Tab-separated cells can't hold tabs or line breaks, so the two cells that have them are
    // replaced; quotes, commas and odd bytes stay in the test.
    if (format == TableFormat::kTsv) {
      rows[0].wishes = "tea, \"green\" socks";
      rows[2].budget = ",\"";
    }
    // The lines may be left empty, since writing counts its own.
    const std::string text = PartyTableText({rows, {}}, format, "party");
    EXPECT_EQ(ParsePartyTable(text, format, "party").rows, rows) << text;
  }
}

TEST(PartyTableTest, WritesTheColumnsAskedFor) {
  const PartyTable table{
      {{"Ann", "Lee", "a@x", "tea", ""}, {"Bo", "Lee", "", "", ""}}, {}};
  // Bo has nothing but a name in these columns, which is enough to keep the row.
  EXPECT_EQ(PartyTableText(table, TableFormat::kTsv, "people-party.txt",
                           kDetailColumns),
            "Name\tE-mail\tWishes\tBudget\nAnn\ta@x\ttea\t\nBo\t\t\t\n");
  // The household is not among the columns asked for, so the row has nothing to write and only the
  // header remains.
  EXPECT_EQ(PartyTableText({{{"", "Lee", "", "", ""}}, {}}, TableFormat::kCsv,
                           "party.csv", kDetailColumns),
            "Name,E-mail,Wishes,Budget\r\n");
}

TEST(PartyTableTest, RefusesToWriteWhatItCouldNotReadBack) {
  const PartyTable table{kAwkward, {}};
  try {
    PartyTableText(table, TableFormat::kTsv, "party.tsv");
    FAIL() << "written";
  } catch (const TableError& error) {
    // The first row, just below the header, already fails: its wishes hold a line break.
    EXPECT_EQ(error.line(), 2);
    EXPECT_EQ(error.path(), "party.tsv");
  }
  const PartyTable broken{
      {{"Ann", "", "", "a\nb", ""}, {"Bo\nCy", "", "", "", ""}}, {}};
  try {
    PartyTableText(broken, TableFormat::kCsv, "party.csv");
    FAIL() << "written";
  } catch (const TableError& error) {
    EXPECT_EQ(error.what(),
              "\"party.csv\", line 4: a name holds a line break"s);
  }
}

}  // namespace
}  // namespace frostle
