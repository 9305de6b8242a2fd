// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PEOPLE_TABLE_CELLS_H_
#define FROSTLE_PEOPLE_TABLE_CELLS_H_

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace frostle {

// The two ways a table of cells is kept in a text file: comma-separated
// values as spreadsheets write them (quoted cells may hold commas, quotes
// and line breaks), and tab-separated values (one row a line, no quoting).
enum class TableFormat { kCsv, kTsv };

// kCsv for a path ending in ".csv", kTsv for ".tsv", in any letter case;
// nullopt for any other.
std::optional<TableFormat> TableFormatOf(std::string_view path);

// A table that cannot be read or written as it is. what() names the file,
// the line (counted from 1) and the cause, as in
// "party.csv", line 4: a NUL byte; a table holds text
class TableError : public std::runtime_error {
 public:
  // For the file at path, at line, for cause.
  TableError(std::string_view path, int64_t line, std::string_view cause);

  // The file, the line and the cause alone.
  const std::string& path() const { return path_; }
  int64_t line() const { return line_; }
  const std::string& cause() const { return cause_; }

 private:
  std::string path_;
  int64_t line_;
  std::string cause_;
};

// text in double quotes, safe to show on a terminal: UTF-8 characters are
// kept, other bytes and control characters shown as "\xff", and a quote
// or a backslash gets a backslash.
std::string ShownCell(std::string_view text);

// The number of line ends (LF, CR LF or CR) in text.
int64_t LineEnds(std::string_view text);

// One row of a table: the line it starts on (counted from 1) and its
// cells, byte strings.
struct CellRow {
  int64_t line = 0;
  std::vector<std::string> cells;
  bool operator==(const CellRow&) const = default;
};

// The rows of text, the table file at path, in format: a UTF-8 byte-order
// mark at the start is skipped; rows end at LF, CR LF or CR; a row of one
// empty cell (an empty line) is left out. In CSV a cell in double quotes
// holds everything up to the closing quote, line ends included, a doubled
// quote standing for one. Throws TableError for a NUL byte, UTF-16 or
// UTF-32 text, or a quoted cell never closed.
std::vector<CellRow> ReadCells(std::string_view text, TableFormat format,
                               std::string_view path);

// The text of rows in format, each row ending with CR LF in CSV (as
// spreadsheets write it) and LF in TSV; in CSV only cells holding a comma,
// a quote or a line end are quoted. Throws TableError, naming path and the
// line the cell would be on, for a cell holding a NUL byte, or in TSV a tab
// or a line end, which that format cannot hold.
std::string CellsText(const std::vector<std::vector<std::string>>& rows,
                      TableFormat format, std::string_view path);

}  // namespace frostle

#endif  // FROSTLE_PEOPLE_TABLE_CELLS_H_
