// SPDX-License-Identifier: MIT
#include "people/table_cells.h"

#include <algorithm>
#include <cstdio>

#include "draw/names_file.h"

namespace frostle {
namespace {

// Turns the bytes of a CSV or TSV table into rows of cells, and rows back into such text. Reading
// starts in ReadCells: CheckText refuses NUL bytes and wide encodings, a byte-order mark is cut
// off, and ReadCsv or ReadTsv splits the rest, handing each finished row to Keep. Writing starts
// in CellsText, where AppendCell quotes a cell or refuses it. Both ways count lines from 1 by the
// line ends that LineEndAt knows, so that errors name a line. No state outlives a call.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the line end at text[at]: 2 for CR LF, 1 for LF or CR, 0
// for none.
size_t LineEndAt(std::string_view text, size_t at) {
  if (text[at] == '\n') return 1;
  if (text[at] != '\r') return 0;
  // A CR in the last byte is a line end of its own; the size is tested first so that nothing past
  // the view is read.
  return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

// The length of the UTF-8 character at the start of text, which is not
// empty, when it is well formed and U+00A0 or above; else 0.
size_t WideCharacterLength(std::string_view text) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(0);
  const size_t length = lead >= 0xF0   ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
  if (length < 2 || lead > 0xF4 || text.size() < length) return 0;
  // The mask keeps the lead byte's share of the code: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 AB gives 3, then 3 << 6 | 0x2B = 0xEB.
  uint32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(k) & 0x3F);
  }
  // The least code allowed for each length, which refuses overlong forms. For two bytes it is
  // 0xA0, not 0x80, so the control characters U+0080 to U+009F count as malformed and ShownCell
  // escapes them.
  constexpr uint32_t kLeast[] = {0, 0, 0xA0, 0x800, 0x10000};
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < kLeast[length] || surrogate || code > 0x10FFFF ? 0 : length;
}

// Throws TableError for a NUL byte in text or for UTF-16 or UTF-32 text.
void CheckText(std::string_view text, std::string_view path) {
  // This comes before the search for NUL bytes: UTF-16 text in plain letters is full of them and
  // would be refused with the wrong cause.
  const std::string_view wide = WideEncodingOf(text.substr(0, kHeadBytes));
  if (!wide.empty()) {
    throw TableError(path, 1,
                     std::string(wide) + " text; save the table as UTF-8");
  }
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    throw TableError(path, 1 + LineEnds(text.substr(0, nul)),
                     "a NUL byte; a table holds text");
  }
}

// Adds row to rows unless it is one empty cell, an empty line.
void Keep(CellRow& row, std::vector<CellRow>& rows) {
  // A row needs at least one cell here, which is why the readers start each row with an empty one.
  // A line holding only "" in quotes is dropped too, as quoting leaves no trace in the cell.
  if (row.cells.size() > 1 || !row.cells[0].empty()) {
    rows.push_back(std::move(row));
  }
}

std::vector<CellRow> ReadCsv(std::string_view text, std::string_view path) {
  std::vector<CellRow> rows;
  CellRow row{1, {""}};
  int64_t line = 1, quote_line = 0;
  bool quoted = false, fresh = true;  // fresh: nothing of the cell yet
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const size_t end = LineEndAt(text, at);
    // Fetched again for each step, because adding a cell may move the others and leave an older
    // reference dangling.
    std::string& cell = row.cells.back();
    // Tested before the lone quote below, which would otherwise close the cell at the first of the
    // two.
    if (quoted && c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
      cell += '"';
      at += 2;
      continue;
    }
    if (c == '"' && (quoted || fresh)) {
      quoted = !quoted;
      // Closing quotes set this too, but it is read only if the text ends inside quotes, and then
      // the last quote to set it was the opening one.
      quote_line = line;
    } else if (!quoted && c == ',') {
      row.cells.emplace_back();
    } else if (!quoted && end != 0) {
      Keep(row, rows);
      row = {line + 1, {""}};
    } else {
      cell.append(text.substr(at, std::max<size_t>(end, 1)));
    }
    // After a closing quote the cell is no longer fresh, so what follows is taken as it stands:
    // "a"b reads as ab.
    fresh = !quoted && (c == ',' || end != 0);
    line += end != 0;
    at += std::max<size_t>(end, 1);
  }
  if (quoted) {
    throw TableError(path, quote_line,
                     "a cell's opening quote is never closed");
  }
  // The last row may lack a line end. After a final line end, the row is one empty cell, which
  // Keep drops.
  Keep(row, rows);
  return rows;
}

std::vector<CellRow> ReadTsv(std::string_view text) {
  std::vector<CellRow> rows;
  int64_t line = 1;
  // The line number goes up for empty lines as well, so the rows after them keep their true
  // numbers.
  for (size_t at = 0; at < text.size(); ++line) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    CellRow row{line, {""}};
    for (size_t k = at; k < end; ++k) {
      if (text[k] == '\t') {
        row.cells.emplace_back();
      } else {
        row.cells.back() += text[k];
      }
    }
    Keep(row, rows);
    at = end < text.size() ? end + LineEndAt(text, end) : end;
  }
  return rows;
}

// Appends cell to text in format, on line of path.
void AppendCell(std::string& text, std::string_view cell, TableFormat format,
                std::string_view path, int64_t line) {
  if (cell.find('\0') != std::string_view::npos) {
    throw TableError(path, line, "a cell holds a NUL byte");
  }
  if (format == TableFormat::kTsv) {
    if (cell.find_first_of("\t\r\n") != std::string_view::npos) {
      throw TableError(path, line,
                       "a cell holds a tab or a line break, which a "
                       "tab-separated table cannot hold");
    }
    text += cell;
    return;
  }
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
    text += cell;
    return;
  }
  text += '"';
  // Each quote is written twice, so a"b, becomes "a""b,".
  for (const char c : cell) text.append(c == '"' ? 2 : 1, c);
  text += '"';
}

}  // namespace

std::optional<TableFormat> TableFormatOf(std::string_view path) {
  if (path.size() < 4) return std::nullopt;
  std::string suffix(path.substr(path.size() - 4));
  for (char& c : suffix) c = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  if (suffix == ".csv") return TableFormat::kCsv;
  if (suffix == ".tsv") return TableFormat::kTsv;
  return std::nullopt;
}

// The message shows the path escaped by ShownCell, while path_ keeps its bytes as given.
TableError::TableError(std::string_view path, int64_t line,
                       std::string_view cause)
    : std::runtime_error(ShownCell(path) + ", line " + std::to_string(line) +
                         ": " + std::string(cause)),
      path_(path),
      line_(line),
      cause_(cause) {}

int64_t LineEnds(std::string_view text) {
  int64_t ends = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const size_t end = LineEndAt(text, at);
    if (end == 0) continue;
    ++ends;
    // With the loop's own step this passes the whole line end, so CR LF counts once.
    at += end - 1;
  }
  return ends;
}

std::string ShownCell(std::string_view text) {
  std::string shown = "\"";
  for (size_t at = 0; at < text.size();) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const size_t wide = c >= 0x80 ? WideCharacterLength(text.substr(at)) : 0;
    if (wide != 0) {
      shown += text.substr(at, wide);
      at += wide;
      continue;
    }
    if (c == '"' || c == '\\') shown += '\\';
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    }
    ++at;
  }
  return shown + '"';
}

std::vector<CellRow> ReadCells(std::string_view text, TableFormat format,
                               std::string_view path) {
  CheckText(text, path);
  // A mark left in place would join the first cell and keep a quote after it from opening a quoted
  // cell.
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  return format == TableFormat::kCsv ? ReadCsv(text, path) : ReadTsv(text);
}

std::string CellsText(const std::vector<std::vector<std::string>>& rows,
                      TableFormat format, std::string_view path) {
  const char separator = format == TableFormat::kCsv ? ',' : '\t';
  std::string text;
  int64_t line = 1;
  for (const std::vector<std::string>& row : rows) {
    for (size_t k = 0; k < row.size(); ++k) {
      if (k > 0) text += separator;
      AppendCell(text, row[k], format, path, line);
      line += LineEnds(row[k]);
    }
    text += format == TableFormat::kCsv ? "\r\n" : "\n";
    ++line;
  }
  return text;
}

}  // namespace frostle
