// SPDX-License-Identifier: MIT
#include "slips/slips.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "names/quote.h"
#include "people/open_table.h"

namespace frostle {
namespace {

constexpr size_t kMaxFileName = 255;
constexpr std::string_view kExtension = ".txt";

// True for the ASCII bytes that a file name on FAT may not hold.
bool Refused(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
         std::strchr("\"*/:<>?\\|", c) != nullptr;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// File names hashed and compared as a file system that ignores ASCII
// letter case compares them.
uint64_t FoldedHash(std::string_view name) {
  uint64_t hash = 14695981039346656037u;
  for (char c : name)
    hash = (hash ^ static_cast<uint8_t>(Lower(c))) * 1099511628211u;
  return hash;
}
bool FoldedEqual(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Lower(x) == Lower(y); });
}

// WriteSlips() for the givers at positions, or for all of them.
void WriteSome(PendingFolder& folder, const std::vector<std::string>& names,
               const SenderList& senders, const ReceiverList& receivers,
               std::optional<std::span<const int32_t>> positions,
               std::string_view note, const OnProgress& progress) {
  const size_t size = SlipSize(senders);
  const int64_t total = positions ? static_cast<int64_t>(positions->size())
                                  : static_cast<int64_t>(senders.size());
  int64_t done = 0;
  int32_t i = 0;
  for (NameRef sender : senders) {
    if (done == total) break;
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
  const size_t room = kMaxFileName - suffix.size() - kExtension.size();
  std::string name;
  if (giver.starts_with('.') || giver.starts_with('-')) name = "_";
  for (size_t at = 0; at < giver.size();) {
    size_t length = Utf8Length(giver.substr(at));
    std::string_view character = giver.substr(at, length);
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
  names.reserve(n);
  // The names taken, by FoldedHash: 1 + their position in names, or 0 for
  // none; at most three quarters full.
  OpenTable<uint32_t> taken(n + n / 3 + 2, charged.budget());
  const auto slot_of = [&](std::string_view name) -> uint32_t& {
    return taken.Find(FoldedHash(name), [&](uint32_t slot) {
      return slot == 0 || FoldedEqual(names[slot - 1], name);
    });
  };
  for (NameRef sender : senders) {
    const std::string_view giver = senders.Name(sender);
    charged.Add(giver.size() + 2 + kExtension.size());
    std::string name = SlipFileName(giver);
    for (int copy = 2; slot_of(name) != 0; ++copy) {
      name = SlipFileName(giver, " (" + std::to_string(copy) + ")");
    }
    uint32_t& slot = slot_of(name);
    names.push_back(std::move(name));
    slot = static_cast<uint32_t>(names.size());
  }
  return names;
}

std::string SlipText(std::string_view giver, std::string_view receiver,
                     size_t size, std::string_view note) {
  std::string text = "Hello " + std::string(giver) +
                     ", you are the Secret Santa of " + std::string(receiver) +
                     "!\n";
  if (text.size() < size) text.insert(text.size() - 1, size - text.size(), ' ');
  if (!note.empty()) text.append(note).push_back('\n');
  return text;
}

size_t SlipSize(const SenderList& senders) {
  size_t longest = 0;
  for (NameRef sender : senders) {
    longest = std::max(longest, senders.Name(sender).size());
  }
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
  WriteSome(folder, names, senders, receivers, positions, note, progress);
}

}  // namespace frostle
