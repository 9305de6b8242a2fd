// SPDX-License-Identifier: MIT
#include "party/slips.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "party/quote.h"

namespace frostle {
namespace {

// Counted in bytes, with suffix and extension included.
constexpr size_t kMaxFileName = 255;
constexpr std::string_view kExtension = ".txt";

// Bytes that a name's entry takes in the table beyond its own, roughly.
constexpr size_t kPerName = sizeof(std::string) + 48;

// True for the ASCII bytes that a file name on FAT may not hold.
bool Refused(char c) {
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and so fall
  // below 0x20.
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
         std::strchr("\"*/:<>?\\|", c) != nullptr;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// File names compared as a file system that ignores ASCII letter case
// compares them.
struct FoldedHash {
  size_t operator()(std::string_view name) const {
    // Each byte is folded before it is mixed in, so that names equal under FoldedEqual hash alike,
    // as unordered_set requires.
    size_t hash = 14695981039346656037u;
    for (char c : name)
      hash = (hash ^ static_cast<uint8_t>(Lower(c))) * 1099511628211u;
    return hash;
  }
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return Lower(x) == Lower(y); });
  }
};

// WriteSlips() for the givers at positions, or for all of them.
void WriteSome(PendingFolder& folder, const std::vector<std::string>& names,
               const SenderList& senders, const ReceiverList& receivers,
               std::optional<std::span<const int32_t>> positions,
               std::string_view note, const OnProgress& progress) {
  // Taken over all senders even when positions picks a few, so that slips written in separate runs
  // for one list are padded alike.
  const size_t size = SlipSize(senders);
  const int64_t total = positions ? static_cast<int64_t>(positions->size())
                                  : static_cast<int64_t>(senders.size());
  int64_t done = 0;
  int32_t i = 0;
  for (NameRef sender : senders) {
    if (done == total) break;
    // positions must ascend, since done points at the next one wanted. With {1, 3}, i = 0 and 2
    // are passed over, 1 and 3 are written, and the check above then ends the loop before done
    // would index past the end.
    if (!positions || (*positions)[done] == i) {
      folder.Add(names[i], SlipText(senders.Name(sender),
                                    senders.Name(receivers[i]), size, note));
      ++done;
      if (progress) progress(done, total);
    }
    ++i;
  }
}

}  // namespace

std::string SlipFileName(std::string_view giver, std::string_view suffix) {
  // Suffix and extension are never cut: " (2)" leaves 255 - 4 - 4 = 247 bytes for the name. They
  // must fit in the limit, as the subtraction is unsigned.
  const size_t room = kMaxFileName - suffix.size() - kExtension.size();
  std::string name;
  if (giver.starts_with('.') || giver.starts_with('-')) name = "_";
  for (size_t at = 0; at < giver.size();) {
    size_t length = Utf8Length(giver.substr(at));
    std::string_view character = giver.substr(at, length);
    // A length of 0 is handled as one bad byte, so that the loop still moves on.
    if (length == 0 || (length == 1 && Refused(giver[at]))) {
      character = "_";
      length = 1;
    }
    // Stops before a character that does not fit whole, so the cut never splits a UTF-8 sequence.
    if (name.size() + character.size() > room) break;
    name += character;
    at += length;
  }
  return name.append(suffix).append(kExtension);
}

std::vector<std::string> SlipFileNames(const SenderList& senders,
                                       MemoryBudget& budget) {
  budget.Charge(static_cast<size_t>(senders.size()) * kPerName);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(senders.size()));
  // Views of the names, which stay where they are: names never grows.
  std::unordered_set<std::string_view, FoldedHash, FoldedEqual> taken;
  for (NameRef sender : senders) {
    const std::string_view giver = senders.Name(sender);
    budget.Charge(giver.size() + 2 + kExtension.size());
    std::string name = SlipFileName(giver);
    // A numbered name may itself be taken: for "Ann", "Ann (2)", "Ann", the third giver gets "Ann
    // (3).txt".
    for (int copy = 2; taken.contains(name); ++copy) {
      name = SlipFileName(giver, " (" + std::to_string(copy) + ")");
    }
    taken.insert(names.emplace_back(std::move(name)));
  }
  return names;
}

std::string SlipText(std::string_view giver, std::string_view receiver,
                     size_t size, std::string_view note) {
  std::string text = "Hello " + std::string(giver) +
                     ", you are the Secret Santa of " + std::string(receiver) +
                     "!\n";
  // The blanks go before the line feed. "Ann" giving to "Bo" makes 43 bytes; where the longest
  // name has 3, SlipSize() is 38 + 2 * 3 = 44, so one blank follows the "!". A text already long
  // enough is left as it is.
  if (text.size() < size) text.insert(text.size() - 1, size - text.size(), ' ');
  // Comes after the padding and is not part of size; the same note lengthens each slip equally.
  if (!note.empty()) text.append(note).push_back('\n');
  return text;
}

size_t SlipSize(const SenderList& senders) {
  size_t longest = 0;
  for (NameRef sender : senders) {
    longest = std::max(longest, senders.Name(sender).size());
  }
  // Receivers are named from the same list, so twice the longest name bounds giver and receiver
  // together.
  return SlipText("", "").size() + 2 * longest;
}

void WriteSlips(PendingFolder& folder, const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers,
                std::string_view note, const OnProgress& progress) {
  WriteSome(folder, names, senders, receivers, std::nullopt, note, progress);
}

void WriteSlips(PendingFolder& folder, const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers,
                std::span<const int32_t> positions, std::string_view note,
                const OnProgress& progress) {
  // An empty span writes no slips, unlike std::nullopt, which stands for all givers.
  WriteSome(folder, names, senders, receivers, positions, note, progress);
}

}  // namespace frostle
