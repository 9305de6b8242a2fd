// SPDX-License-Identifier: MIT
#include "people/table_cells.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace frostle {
namespace {

using namespace std::literals;
using Rows = std::vector<CellRow>;

// Tests reading and writing of tables through the public functions, with whole inputs and exact
// results. The CSV cases are a table run by one parameterised test; TSV reading, writing, errors,
// escaping and suffixes have tests of their own. ReadingError and WritingError turn a thrown
// TableError into its message, so that a test checks the path, line and cause in one comparison.
struct CellsCase {
  const char* what;
  std::string_view text;
  Rows rows;
};

// GoogleTest prints a parameter with this operator, so a failing case shows its description.
std::ostream& operator<<(std::ostream& out, const CellsCase& c) {
  return out << c.what;
}

class CsvTest : public ::testing::TestWithParam<CellsCase> {};

TEST_P(CsvTest, ReadsTheCellsAsSpreadsheetsWriteThem) {
  const CellsCase& c = GetParam();
  // Rows compare by line number as well as by cells, so a case also fails when a row is given the
  // wrong starting line.
  EXPECT_EQ(ReadCells(c.text, TableFormat::kCsv, "party.csv"), c.rows);
}

// As LibreOffice Calc, Excel and Google Sheets save them.
INSTANTIATE_TEST_SUITE_P(
    Spreadsheets, CsvTest,
    ::testing::Values(
        CellsCase{"plain cells, LF", "Name,Mail\nAnn,a@x\n",
                  Rows{{1, {"Name", "Mail"}}, {2, {"Ann", "a@x"}}}},
        CellsCase{
            "CR LF, no line break at the end", "Name,Mail\r\nAnn,a@x\r\nBo,",
            Rows{{1, {"Name", "Mail"}}, {2, {"Ann", "a@x"}}, {3, {"Bo", ""}}}},
        CellsCase{"a byte-order mark", "\xEF\xBB\xBFName\nAnn\n",
                  Rows{{1, {"Name"}}, {2, {"Ann"}}}},
        CellsCase{"a comma and doubled quotes in quoted cells",
                  "\"Lee, Ann\",\"a \"\"big\"\" book\"\n",
                  Rows{{1, {"Lee, Ann", "a \"big\" book"}}}},
        CellsCase{"line breaks inside a quoted cell, rows counted in lines",
                  "Name,Wishes\r\nAnn,\"socks\r\nor\ntea\"\r\nBo,x\r\n",
                  Rows{{1, {"Name", "Wishes"}},
                       {2, {"Ann", "socks\r\nor\ntea"}},
                       {5, {"Bo", "x"}}}},
        CellsCase{"empty trailing cells and a short row",
                  "Name,Household,Mail\nAnn,,\nBo\n",
                  Rows{{1, {"Name", "Household", "Mail"}},
                       {2, {"Ann", "", ""}},
                       {3, {"Bo"}}}},
        CellsCase{"empty lines are left out, empty quoted cells kept",
                  "\nName\n\n\"\",x\n\n", Rows{{2, {"Name"}}, {4, {"", "x"}}}},
        CellsCase{"a quote inside an unquoted cell is a quote",
                  "5\" tall,Bo\"s\n", Rows{{1, {"5\" tall", "Bo\"s"}}}},
        CellsCase{"CR alone ends a line", "Name\rAnn\r",
                  Rows{{1, {"Name"}}, {2, {"Ann"}}}},
        CellsCase{"bytes that are not UTF-8 are kept", "Zo\xEB,\"\xFF\"\n",
                  Rows{{1, {"Zo\xEB", "\xFF"}}}}));

TEST(TsvTest, ReadsOneRowALineSplitAtTabs) {
  EXPECT_EQ(ReadCells("\xEF\xBB\xBFName\tMail\r\n\r\nAnn \"A\"\t\r\nBo",
                      TableFormat::kTsv, "party.tsv"),
            (Rows{{1, {"Name", "Mail"}}, {3, {"Ann \"A\"", ""}}, {4, {"Bo"}}}));
}

// The error that reading text as format throws, "" for none.
std::string ReadingError(std::string_view text, TableFormat format) {
  // The path is party.csv whatever the format, so the expected messages name it for TSV text too.
  try {
    ReadCells(text, format, "party.csv");
  } catch (const TableError& error) {
    return error.what();
  }
  return "";
}

TEST(CellsTest, RefusesWhatIsNoTableNamingTheLine) {
  EXPECT_EQ(ReadingError("Name\nAnn\n\"Bo\nx\n", TableFormat::kCsv),
            "\"party.csv\", line 3: a cell's opening quote is never closed");
  EXPECT_EQ(ReadingError("Name\r\n\"a\nb\"\r\nA\0n\n"sv, TableFormat::kTsv),
            "\"party.csv\", line 4: a NUL byte; a table holds text");
  EXPECT_EQ(ReadingError("\xFF\xFEN\0a\0m\0e\0"sv, TableFormat::kCsv),
            "\"party.csv\", line 1: UTF-16LE text; save the table as UTF-8");
}

TEST(CellsTest, WritesCsvQuotingOnlyWhereNeeded) {
  // Spaces around a cell do not call for quotes, and an empty last cell still gets its comma.
  EXPECT_EQ(CellsText({{"Name", "Wishes"},
                       {"Ann", "tea, \"green\""},
                       {"Bo", "a\nb"},
                       {" Cy ", ""}},
                      TableFormat::kCsv, "party.csv"),
            "Name,Wishes\r\nAnn,\"tea, \"\"green\"\"\"\r\nBo,\"a\nb\"\r\n"
            " Cy ,\r\n");
}

// The error that writing rows as format throws, "" for none.
std::string WritingError(const std::vector<std::vector<std::string>>& rows,
                         TableFormat format) {
  try {
    CellsText(rows, format, "party.tsv");
  } catch (const TableError& error) {
    return error.what();
  }
  return "";
}

TEST(CellsTest, RefusesCellsTheFormatCannotHold) {
  const std::string no_tsv =
      ": a cell holds a tab or a line break, which a tab-separated table "
      "cannot hold";
  EXPECT_EQ(WritingError({{"Name"}, {"Ann", "a\tb"}}, TableFormat::kTsv),
            "\"party.tsv\", line 2" + no_tsv);
  EXPECT_EQ(WritingError({{"Name"}, {"a\rb"}}, TableFormat::kTsv),
            "\"party.tsv\", line 2" + no_tsv);
  // A tab needs no quotes in CSV, and a line break is held by them, so this cell is written
  // without an error.
  EXPECT_EQ(WritingError({{"Name"}, {"a\tb\nc"}}, TableFormat::kCsv), "");
  EXPECT_EQ(WritingError({{"Name"}, {"a\nb"}, {"a\0b"s}}, TableFormat::kCsv),
            "\"party.tsv\", line 4: a cell holds a NUL byte");
}

TEST(CellsTest, ShowsCellsSafelyOnATerminal) {
  // C2 9B is well-formed UTF-8 for the control character U+009B, yet it has to come out as two
  // escaped bytes; ë stays as it is.
  EXPECT_EQ(ShownCell("Zoë \"Z\"\\\x1B[2J\xFF\xC2\x9B"),
            "\"Zoë \\\"Z\\\"\\\\\\x1b[2J\\xff\\xc2\\x9b\"");
}

TEST(CellsTest, KnowsTablesByTheirSuffix) {
  EXPECT_EQ(TableFormatOf("a/party.CSV"), TableFormat::kCsv);
  EXPECT_EQ(TableFormatOf("party.tsv"), TableFormat::kTsv);
  EXPECT_EQ(TableFormatOf("party.txt"), std::nullopt);
  // This is shorter than a suffix, so it has to be turned down before the last four characters are
  // taken.
  EXPECT_EQ(TableFormatOf("csv"), std::nullopt);
}

}  // namespace
}  // namespace frostle
