// SPDX-License-Identifier: MIT
#include "party/name_checks.h"

#include <algorithm>

#include "party/quote.h"

namespace frostle {
namespace {

// "UTF-16LE", "UTF-32" and so on when name, the first of a file, shows
// text of two or four bytes a character; else "". The reader has trimmed
// the NULs at either end of its line, so UTF-32BE's mark shows as FE FF
// 00 00, and the order of bytes without a mark cannot be told.
std::string WideEncodingOf(std::string_view name) {
  // The four-byte marks are tested first: FF FE 00 00 also starts with FF FE, so in the other
  // order UTF-32LE text would be reported as UTF-16LE. The length of 4 is spelled out because a
  // literal read as a C string ends at its first NUL.
  if (name.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32LE";
  if (name.starts_with(std::string_view("\xFE\xFF\0\0", 4))) return "UTF-32BE";
  if (name.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (name.starts_with("\xFE\xFF")) return "UTF-16BE";
  // True when the bytes at 0, step, 2 * step and so on are not NUL and the bytes between them are,
  // as in ASCII text of that width: "A\0B" passes for 2 and "A\0\0\0B" for 4. A name of step bytes
  // or fewer has no second character to show the pattern, so a lone "A" is not taken for wide
  // text.
  const auto nul_unless_every = [&](size_t step) {
    if (name.size() <= step) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if ((i % step == 0) == (name[i] == '\0')) return false;
    }
    return true;
  };
  if (nul_unless_every(4)) return "UTF-32";
  if (nul_unless_every(2)) return "UTF-16";
  return "";
}

// "3 and 7", "1, 2, 3 and 4 more"; "" when lines are not known.
std::string LinesText(const std::vector<int64_t>& lines, int64_t count) {
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) {
      text += k + 1 == lines.size() && count == int64_t(lines.size()) ? " and "
                                                                      : ", ";
    }
    text += std::to_string(lines[k]);
  }
  if (!lines.empty() && count > int64_t(lines.size())) {
    text += " and " + std::to_string(count - lines.size()) + " more";
  }
  return text;
}

std::string CountText(int64_t count) {
  static constexpr const char* kWords[] = {
      "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  // The words start at two, hence the shift by 2; a count outside 2 to 10 has no word and comes
  // out in digits.
  if (count >= 2 && count <= 10) return kWords[count - 2];
  return std::to_string(count);
}

// Finds the line numbers of a name's offsets.
class Lines {
 public:
  // offsets_ and lines_ run in parallel: lines_[i] is the line of offsets_[i]. lines is kept by
  // reference, so the caller's vector must outlive this.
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
    // count decides the wording, not the number of offsets, which may be cut short: 12 lines with
    // ten offsets kept end in "and 2 more".
    return std::string(spelling.count == 1 ? " (line " : " (lines ") +
           LinesText(Of(spelling.offsets), spelling.count) + ")";
  }

 private:
  std::vector<uint64_t> offsets_;
  const std::vector<int64_t>& lines_;
};

std::string Repeated(const Spelling& spelling, const Lines& lines) {
  const std::string name = Quoted(spelling.name);
  const std::string where =
      lines.known()
          ? "lines " + LinesText(lines.Of(spelling.offsets), spelling.count)
          : std::to_string(spelling.count) + " lines";
  return name + " is on " + where +
         ": gives and receives once for each line, never to " + name;
}

std::string LookAlike(const LookAlikes& group, const Lines& lines) {
  const std::vector<Spelling>& spellings = group.spellings;
  std::string text;
  for (size_t k = 0; k < spellings.size(); ++k) {
    if (k > 0) {
      text += k + 1 == spellings.size() && group.more == 0 ? " and " : ", ";
    }
    text += Quoted(spellings[k].name) + lines.Where(spellings[k]);
  }
  if (group.more > 0) text += " and " + std::to_string(group.more) + " more";
  // Spellings left out are people too: ten shown and 2 more make "12 people", while two alone make
  // "two people".
  return text + " look alike; they are drawn as " +
         CountText(static_cast<int64_t>(spellings.size()) + group.more) +
         " people";
}

}  // namespace

std::string RefusalOf(const SenderList& senders, const std::string& path) {
  if (senders.size() == 0) return "";
  const std::string_view first = senders.Name(*senders.begin());
  // The comparison is with a real tab; the message shows it as a backslash and a t, so that it can
  // be seen.
  if (first == "Sender\tReceiver") {
    return Quoted(path) +
           " looks like a results file (its first line is "
           "\"Sender\\tReceiver\"); give the file of names";
  }
  const std::string encoding = WideEncodingOf(first);
  if (!encoding.empty()) {
    return Quoted(path) + " is " + encoding +
           " text; save it as UTF-8 and try again";
  }
  return "";
}

void WarnOfNames(const SenderList& senders, const NameCensus& census,
                 const std::vector<int64_t>& lines_of_offsets,
                 const std::string& path,
                 const std::function<void(const std::string&)>& warn) {
  // When lines_of_offsets is empty the same warnings still go out, only without line numbers.
  const Lines lines(census, lines_of_offsets);
  for (const Spelling& spelling : census.repeated) {
    warn(Repeated(spelling, lines));
  }
  if (census.more_repeated > 0) {
    warn(MoreLikeThese(census.more_repeated, "names", path));
  }
  for (const LookAlikes& group : census.look_alikes) {
    warn(LookAlike(group, lines));
  }
  if (census.more_look_alikes > 0) {
    warn(MoreLikeThese(census.more_look_alikes, "groups", path));
  }
  for (const uint64_t offset : census.tabs) {
    const Spelling spelling{senders.Name(NameRef(offset, 0)), {offset}, 1};
    warn(Quoted(spelling.name) + lines.Where(spelling) +
         " holds a tab, so its lines of the results file have more than "
         "two columns");
  }
  if (census.more_tabs > 0) {
    warn(MoreLikeThese(census.more_tabs, "lines", path));
  }
}

std::string MoreLikeThese(int64_t more, std::string_view things,
                          const std::string& path) {
  return "... and " + std::to_string(more) + " more " + std::string(things) +
         " like these in " + Quoted(path);
}

}  // namespace frostle
