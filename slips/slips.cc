// SPDX-License-Identifier: MIT
#include "slips/slips.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "names/quote.h"
#include "people/open_table.h"

namespace frostle {
namespace {

// Turns a draw into one text file per giver, with file names that do not clash and texts padded to
// a common length. SlipFileNames runs first, and its result goes to WriteSlips; names, receivers
// and details are all read by the giver's position, so their order must match that of senders.
// SlipSize measures with the same WishesLines, BudgetLine and fixed words that SlipText prints, so
// a change to the text keeps the sizes equal only if both still agree.
constexpr size_t kMaxFileName = 255;
constexpr std::string_view kExtension = ".txt";

// True for the ASCII bytes that a file name on FAT may not hold.
bool Refused(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and so count as
  // control characters.
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
         std::strchr("\"*/:<>?\\|", c) != nullptr;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// File names hashed and compared as a file system that ignores ASCII
// letter case compares them.
uint64_t FoldedHash(std::string_view name) {
  // Each byte is folded before it is mixed in, so names that FoldedEqual holds equal also hash
  // alike, as the table's lookup needs.
  uint64_t hash = 14695981039346656037u;
  for (char c : name)
    hash = (hash ^ static_cast<uint8_t>(Lower(c))) * 1099511628211u;
  return hash;
}
bool FoldedEqual(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Lower(x) == Lower(y); });
}

// The characters of text, UTF-8 or not: its bytes but continuation bytes.
size_t Columns(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Appends the words of line to text, whose last line is column characters
// long so far, wrapping it at kSlipColumns.
void AppendWrapped(std::string_view line, std::string& text, size_t& column) {
  while (!(line = TrimBlanks(line)).empty()) {
    const size_t end =
        std::find_if(line.begin(), line.end(), IsBlank) - line.begin();
    const std::string_view word = line.substr(0, end);
    // The 1 is the blank before the word: at column 60, a word of 11 characters still fits (72)
    // and one of 12 wraps. At column 0 a word goes in whatever its length, so an overlong one
    // leaves no empty line before it.
    if (column > 0 && column + 1 + Columns(word) > kSlipColumns) {
      text += '\n';
      column = 0;
    }
    if (column > 0) {
      text += ' ';
      ++column;
    }
    text += word;
    column += Columns(word);
    line.remove_prefix(end);
  }
}

// WriteSlips() for the givers at positions, or for all of them.
void WriteSome(PendingFolder& folder, const std::vector<std::string>& names,
               const SenderList& senders, const ReceiverList& receivers,
               std::optional<std::span<const int32_t>> positions,
               std::string_view note, const OnProgress& progress,
               const PartyDetails* details) {
  // Measured over all senders even when only some positions are written, so a partial run pads its
  // slips as a full one does.
  const size_t size = SlipSize(senders, details);
  const int64_t total = positions ? static_cast<int64_t>(positions->size())
                                  : static_cast<int64_t>(senders.size());
  int64_t done = 0;
  int32_t i = 0;
  for (NameRef sender : senders) {
    // Also keeps the index into positions below in range, and ends an empty selection at once.
    if (done == total) break;
    // Walks positions in step with the givers: for {1, 3}, done moves to 1 at giver 1 and then
    // waits for giver 3. A position out of order or repeated would never match, and would block
    // those after it.
    if (!positions || (*positions)[done] == i) {
      const std::string_view wishes =
          details ? std::string_view(details->Of(receivers[i]).wishes) : "";
      // The budget is the giver's own, found by position, while the wishes above are looked up by
      // the receiver.
      const std::string_view budget =
          details ? std::string_view(details->At(i).budget) : "";
      folder.Add(names[i],
                 SlipText(senders.Name(sender), senders.Name(receivers[i]),
                          size, note, wishes, budget));
      ++done;
      if (progress) progress(done, total);
    }
    ++i;
  }
}
}  // namespace

std::string SlipFileName(std::string_view giver, std::string_view suffix) {
  // Unsigned, so suffix and extension together must not exceed 255 bytes. With " (2)" the room is
  // 255 - 4 - 4 = 247.
  const size_t room = kMaxFileName - suffix.size() - kExtension.size();
  std::string name;
  if (giver.starts_with('.') || giver.starts_with('-')) name = "_";
  for (size_t at = 0; at < giver.size();) {
    size_t length = Utf8Length(giver.substr(at));
    std::string_view character = giver.substr(at, length);
    // Replaces a single byte and moves on by one, so decoding resumes at the very next byte and a
    // length of 0 cannot stall the loop.
    if (length == 0 || (length == 1 && Refused(giver[at]))) {
      character = "_";
      length = 1;
    }
    if (name.size() + character.size() > room) break;
    name += character;
    at += length;
  }
  return name.append(suffix).append(kExtension);
}

std::vector<std::string> SlipFileNames(const SenderList& senders,
                                       Charged& charged) {
  const size_t n = static_cast<size_t>(senders.size());
  charged.Add(sizeof(std::string) * n);
  std::vector<std::string> names;
  // Room for all n strings at once, as charged above, so that push_back never reallocates.
  names.reserve(n);
  // The names taken, by FoldedHash: 1 + their position in names, or 0 for
  // none; at most three quarters full.
  OpenTable<uint32_t> taken(n + n / 3 + 2, charged.budget());
  const auto slot_of = [&](std::string_view name) -> uint32_t& {
    // Stops at a free slot or at the same name; comparing the names themselves keeps two that
    // merely share a hash apart.
    return taken.Find(FoldedHash(name), [&](uint32_t slot) {
      return slot == 0 || FoldedEqual(names[slot - 1], name);
    });
  };
  for (NameRef sender : senders) {
    const std::string_view giver = senders.Name(sender);
    charged.Add(giver.size() + 2 + kExtension.size());
    std::string name = SlipFileName(giver);
    // "Anna", "anna", "ANNA" become "Anna.txt", "anna (2).txt", "ANNA (3).txt": the third finds
    // both earlier names taken. Building the name afresh cuts a long giver shorter to make room
    // for the suffix.
    for (int copy = 2; slot_of(name) != 0; ++copy) {
      name = SlipFileName(giver, " (" + std::to_string(copy) + ")");
    }
    // Found before name is moved from; filled after push_back, when the size is the new name's
    // position plus 1.
    uint32_t& slot = slot_of(name);
    names.push_back(std::move(name));
    slot = static_cast<uint32_t>(names.size());
  }
  return names;
}

std::string WishesLines(std::string_view wishes) {
  wishes = TrimBlanks(wishes);
  if (wishes.empty()) return "";
  std::string text = "Their wishes:";
  // The first line of wishes continues after these 13 characters, which leaves it 72 - 13 - 1 =
  // 58.
  size_t column = text.size();
  for (bool first = true; !wishes.empty(); first = false) {
    const size_t end = std::min(wishes.find_first_of("\r\n"), wishes.size());
    if (!first) {
      text += '\n';
      column = 0;
    }
    AppendWrapped(wishes.substr(0, end), text, column);
    const bool crlf = wishes.substr(end).starts_with("\r\n");
    // Takes "\r\n" as one break, so it leaves no empty line; min covers the last line, which has
    // no break to skip.
    wishes.remove_prefix(std::min(end + 1 + crlf, wishes.size()));
  }
  return text + '\n';
}

std::string BudgetLine(std::string_view budget) {
  budget = TrimBlanks(budget);
  if (budget.empty()) return "";
  std::string line = "Your budget: " + std::string(budget) + '\n';
  // Stops short of the closing line feed, so the budget stays on one line.
  std::replace_if(
      line.begin(), line.end() - 1,
      [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

std::string SlipText(std::string_view giver, std::string_view receiver,
                     size_t size, std::string_view note,
                     std::string_view wishes, std::string_view budget) {
  std::string text = "Hello " + std::string(giver) +
                     ", you are the Secret Santa of " + std::string(receiver) +
                     "!\n";
  const size_t first_line = text.size();
  text += WishesLines(wishes) + BudgetLine(budget);
  // The blanks go before the first line's line feed: for "Al" and "Bo" the text has 42 bytes, so a
  // size of 50 puts 8 after the "!". The test also keeps the subtraction from wrapping around.
  if (text.size() < size) text.insert(first_line - 1, size - text.size(), ' ');
  if (!note.empty()) text.append(note).push_back('\n');
  return text;
}

size_t SlipSize(const SenderList& senders, const PartyDetails* details) {
  size_t longest = 0, wishes = 0, budget = 0;
  int32_t i = 0;
  for (NameRef sender : senders) {
    longest = std::max(longest, senders.Name(sender).size());
    if (!details) continue;
    const PartyRow& row = details->At(i++);
    // Measured as printed, since the heading and wrapping change the length.
    wishes = std::max(wishes, WishesLines(row.wishes).size());
    budget = std::max(budget, BudgetLine(row.budget).size());
  }
  // Each maximum may come from a different person, so the sum is a bound that no pairing exceeds.
  // With a longest name of 9 bytes and no details it is 38 + 18 = 56.
  return SlipText("", "").size() + 2 * longest + wishes + budget;
}

void WriteSlips(PendingFolder& folder, const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers,
                std::string_view note, const OnProgress& progress,
                const PartyDetails* details) {
  WriteSome(folder, names, senders, receivers, std::nullopt, note, progress,
            details);
}

void WriteSlips(PendingFolder& folder, const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers,
                std::span<const int32_t> positions, std::string_view note,
                const OnProgress& progress, const PartyDetails* details) {
  // An empty positions writes no slips, unlike the nullopt above, which stands for every giver.
  WriteSome(folder, names, senders, receivers, positions, note, progress,
            details);
}

}  // namespace frostle
