// SPDX-License-Identifier: MIT
#include "names/name_checks.h"

#include <algorithm>

#include "names/quote.h"

namespace frostle {
namespace {

// "3 and 7", "1, 2, 3 and 4 more"; "" when lines are not known.
std::string LinesText(const std::vector<int64_t>& lines, int64_t count) {
  // An empty lines yields "", since both the loop and the tail below are skipped; count may exceed
  // lines.size() because the census keeps at most kShown offsets.
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) {
      // "and" goes before the last number only when lines holds all count of them; otherwise it is
      // left for the "more" tail, so that {1, 2, 3} with a count of 7 does not read "1, 2 and 3
      // and 4 more".
      text += k + 1 == lines.size() && count == int64_t(lines.size()) ? " and "
                                                                      : ", ";
    }
    text += std::to_string(lines[k]);
  }
  // The test also keeps the subtraction from going below zero, which matters because size() is
  // unsigned.
  if (!lines.empty() && count > int64_t(lines.size())) {
    text += " and " + std::to_string(count - lines.size()) + " more";
  }
  return text;
}

std::string CountText(int64_t count) {
  static constexpr const char* kWords[] = {
      "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  // kWords starts at two, hence the shift: 2 takes kWords[0] and 10 takes kWords[8], the last
  // entry. Counts outside that range are written in digits.
  if (count >= 2 && count <= 10) return kWords[count - 2];
  return std::to_string(count);
}

// Finds the line numbers of a name's offsets.
class Lines {
 public:
  // lines must be empty or hold one number for each entry of census.Offsets(), in the same order,
  // as LinesAt gives them. It is kept by reference, so it has to outlive this object.
  Lines(const NameCensus& census, const std::vector<int64_t>& lines)
      : offsets_(census.Offsets()), lines_(lines) {}

  bool known() const { return !lines_.empty(); }

  std::vector<int64_t> Of(const std::vector<uint64_t>& offsets) const {
    std::vector<int64_t> found;
    if (!known()) return found;
    for (uint64_t offset : offsets) {
      const auto at =
          std::lower_bound(offsets_.begin(), offsets_.end(), offset);
      found.push_back(lines_[at - offsets_.begin()]);
    }
    return found;
  }

  // "(line 3)", "(lines 3 and 7)", or "" when lines are not known.
  std::string Where(const Spelling& spelling) const {
    if (!known()) return "";
    // Singular or plural follows count, the full number of lines, not the number of offsets kept.
    return std::string(spelling.count == 1 ? " (line " : " (lines ") +
           LinesText(Of(spelling.offsets), spelling.count) + ")";
  }

  // "lines 1, 4 and 9", "line 2", or without lines known "3 lines", "a
  // line": the lines of offsets, count in all.
  std::string Named(const std::vector<uint64_t>& offsets, int64_t count) const {
    if (known()) {
      return (count == 1 ? "line " : "lines ") + LinesText(Of(offsets), count);
    }
    return count == 1 ? "a line" : std::to_string(count) + " lines";
  }

 private:
  std::vector<uint64_t> offsets_;
  const std::vector<int64_t>& lines_;
};

// "lines" needs no singular here: FileGroup files a spelling as repeated only from two lines up.
// The text tells the full count, while the warning's own line numbers cover just the offsets kept,
// and are empty when lines are not known.
NameWarning Repeated(const Spelling& spelling, const Lines& lines) {
  const std::string name = Quoted(spelling.name);
  const std::string where =
      lines.known()
          ? "lines " + LinesText(lines.Of(spelling.offsets), spelling.count)
          : std::to_string(spelling.count) + " lines";
  return {name + " is on " + where +
              ": gives and receives once for each line, never to " + name,
          lines.Of(spelling.offsets)};
}

NameWarning LookAlike(const LookAlikes& group, const Lines& lines) {
  const std::vector<Spelling>& spellings = group.spellings;
  NameWarning warning;
  std::string& text = warning.text;
  for (size_t k = 0; k < spellings.size(); ++k) {
    if (k > 0) {
      // As in LinesText, "and" is saved for the "more" tail when some spellings were left out.
      text += k + 1 == spellings.size() && group.more == 0 ? " and " : ", ";
    }
    text += Quoted(spellings[k].name) + lines.Where(spellings[k]);
    const std::vector<int64_t> of = lines.Of(spellings[k].offsets);
    warning.lines.insert(warning.lines.end(), of.begin(), of.end());
  }
  if (group.more > 0) text += " and " + std::to_string(group.more) + " more";
  // The number of people takes in the spellings not shown: 10 shown and 2 more give "12", 2 shown
  // and none more give "two".
  text += " look alike; they are drawn as " +
          CountText(static_cast<int64_t>(spellings.size()) + group.more) +
          " people";
  std::sort(warning.lines.begin(), warning.lines.end());
  return warning;
}

// The warnings of names that show a file is no plain list of names.
void WarnOfCarelessInput(const SenderList& senders, const NameCensus& census,
                         const Lines& lines,
                         std::vector<NameWarning>& warnings) {
  if (census.header) {
    // Wrapped as a spelling on one line, so that Where and Of serve here too.
    const Spelling header{
        senders.Name(NameRef(*census.header, 0)), {*census.header}, 1};
    warnings.push_back({Quoted(header.name) + lines.Where(header) +
                            " looks like a column's header, not a name; it "
                            "is drawn as a name",
                        lines.Of(header.offsets)});
  }
  if (!census.comments.empty()) {
    // The list stops at kShown, so the total that picks "begins" or "begin" needs the overflow
    // count added.
    const int64_t count =
        static_cast<int64_t>(census.comments.size()) + census.more_comments;
    warnings.push_back({lines.Named(census.comments, count) +
                            (count == 1 ? " begins" : " begin") +
                            " with \"#\", yet " +
                            (count == 1 ? "is drawn as a name, not skipped"
                                        : "are drawn as names, not skipped"),
                        lines.Of(census.comments)});
  }
  // The separator is set only when at least two names split alike, so the plural wording below
  // fits every count.
  if (census.separator != '\0') {
    const int64_t count =
        static_cast<int64_t>(census.split.size()) + census.more_split;
    const std::string which = lines.known()
                                  ? lines.Named(census.split, count) + " all"
                                  : "all " + std::to_string(count) + " lines";
    warnings.push_back(
        {which + " split at " + Quoted(std::string(1, census.separator)) +
             " into " + std::to_string(census.columns) +
             " columns, as a spreadsheet's rows do; each line is drawn as "
             "one name",
         lines.Of(census.split)});
  }
}

// Bytes read at a time from an avoid or households file.
constexpr size_t kExclusionBlock = size_t{64} << 10;

}  // namespace

// The limit on line length is the one FindLines reads with, so a names file that passes here is
// not turned down for a long line when it is read again. line_numbers is handed on as a pointer
// and must stay valid through the reading.
ReadOptions CarefulReading(FileKind kind, std::vector<int64_t>* line_numbers) {
  return {
      .line_numbers = line_numbers,
      .longest_line = kLongestLine,
      .check_text = true,
      .keep_tabs = kind != FileKind::kNames,
      .block_size = kind == FileKind::kNames ? kBlockSize : kExclusionBlock};
}

std::string RefusalOf(const ReadEnd& end, FileKind kind,
                      const std::string& path) {
  // Indexed by the value of FileKind, so the order must match the enum, and a new kind needs its
  // entry here.
  static constexpr const char* kFiles[] = {"a names file", "an avoid file",
                                           "a households file"};
  const std::string not_one =
      Quoted(path) + " is not " + kFiles[static_cast<int>(kind)];
  switch (end.kind) {
    case ReadEnd::Kind::kRead:
      return "";
    case ReadEnd::Kind::kLongLine:
      return not_one + ": line " + std::to_string(end.line) +
             " is longer than " + std::to_string(kLongestLine >> 10) + " KiB";
    case ReadEnd::Kind::kWideText:
      return Quoted(path) + " is " + std::string(end.encoding) +
             " text; save it as UTF-8 and try again";
    case ReadEnd::Kind::kBinary:
      return not_one + " but binary data";
  }
  // Reached only by a kind without a case above; the empty string means no refusal to the callers.
  return "";
}

std::string RefusalOfNames(const ReadEnd& end, const SenderList& senders,
                           const std::string& path) {
  if (std::string refusal = RefusalOf(end, FileKind::kNames, path);
      !refusal.empty()) {
    return refusal;
  }
  // The size is tested before begin() is dereferenced, as an empty list has no first name. The
  // match is exact, in case and in the single tab.
  if (senders.size() > 0 &&
      senders.Name(*senders.begin()) == "Sender\tReceiver") {
    return Quoted(path) +
           " looks like a results file (its first line is "
           "\"Sender\\tReceiver\"); give the file of names";
  }
  return "";
}

std::vector<NameWarning> WarningsOf(
    const SenderList& senders, const NameCensus& census,
    const std::vector<int64_t>& lines_of_offsets, const std::string& path) {
  // lines_of_offsets may be empty; the warnings then give counts instead of line numbers.
  const Lines lines(census, lines_of_offsets);
  std::vector<NameWarning> warnings;
  WarnOfCarelessInput(senders, census, lines, warnings);
  for (const Spelling& spelling : census.repeated) {
    warnings.push_back(Repeated(spelling, lines));
  }
  // The census keeps kShown entries of a kind, so 13 repeated names give ten warnings and one
  // closing "3 more", which carries no line numbers.
  if (census.more_repeated > 0) {
    warnings.push_back(
        {MoreLikeThese(census.more_repeated, "names", path), {}});
  }
  for (const LookAlikes& group : census.look_alikes) {
    warnings.push_back(LookAlike(group, lines));
  }
  if (census.more_look_alikes > 0) {
    warnings.push_back(
        {MoreLikeThese(census.more_look_alikes, "groups", path), {}});
  }
  // The columns of a spreadsheet split at tabs were warned of already.
  if (census.separator == '\t') return warnings;
  // Tabs are noted line by line, so a name with a tab that stands on two lines is warned of twice.
  // Anything added below the return above is left out for files split at tabs.
  for (const uint64_t offset : census.tabs) {
    const Spelling spelling{senders.Name(NameRef(offset, 0)), {offset}, 1};
    warnings.push_back({Quoted(spelling.name) + lines.Where(spelling) +
                            " holds a tab, so its lines of the results file "
                            "have more than two columns",
                        lines.Of(spelling.offsets)});
  }
  if (census.more_tabs > 0) {
    warnings.push_back({MoreLikeThese(census.more_tabs, "lines", path), {}});
  }
  return warnings;
}

std::vector<NameWarning> WarningsOfNamesFile(const std::string& path, FileId id,
                                             const SenderList& senders,
                                             MemoryBudget& budget) {
  // The census comes first because its offsets decide which lines to look up; when it has none,
  // FindLines returns without opening the file.
  const NameCensus census = TakeNameCensus(senders, budget);
  const std::vector<int64_t> lines =
      FindLines(path, id, senders, census.Offsets(), budget);
  return WarningsOf(senders, census, lines, path);
}

std::vector<NameWarning> WarningsOfRows(const std::vector<std::string>& rows,
                                        const std::string& path) {
  SenderList senders;
  std::vector<int64_t> all_lines;
  for (size_t row = 0; row < rows.size(); ++row) {
    const std::string_view name = TrimBlanks(rows[row]);
    if (name.empty()) continue;
    senders.Append(name);
    all_lines.push_back(static_cast<int64_t>(row) + 1);
  }
  MemoryBudget budget(senders.MappedBytes());
  const NameCensus census = TakeNameCensus(senders, budget);
  return WarningsOf(senders, census,
                    LinesAt(senders, all_lines, census.Offsets()), path);
}

std::string MoreLikeThese(int64_t more, std::string_view things,
                          const std::string& path) {
  return "... and " + std::to_string(more) + " more " + std::string(things) +
         " like these in " + Quoted(path);
}

}  // namespace frostle
