// SPDX-License-Identifier: MIT
#include "party/slips.h"

#include <algorithm>
#include <functional>

#include "party/open_table.h"

namespace frostle {
namespace {

constexpr size_t kMaxFileName = 255;

}  // namespace

std::string SlipFileName(std::string_view giver, std::string_view suffix) {
  std::string name;
  if (giver.starts_with('.') || giver.starts_with('-')) name = "_";
  for (char c : giver) name += c == '/' || c == '\0' ? '_' : c;
  name.resize(std::min(name.size(), kMaxFileName - suffix.size()));
  return name += suffix;
}

std::vector<std::string> SlipFileNames(const SenderList& senders,
                                       Charged& charged) {
  const size_t n = static_cast<size_t>(senders.size());
  charged.Add(sizeof(std::string) * n);
  std::vector<std::string> names;
  names.reserve(n);
  // The names taken, by a hash: 1 + their position in names, or 0 for none;
  // at most three quarters full.
  OpenTable<uint32_t> taken(n + n / 3 + 2, charged.budget());
  const auto slot_of = [&](std::string_view name) -> uint32_t& {
    return taken.Find(std::hash<std::string_view>()(name), [&](uint32_t slot) {
      return slot == 0 || names[slot - 1] == name;
    });
  };
  for (NameRef sender : senders) {
    const std::string_view giver = senders.Name(sender);
    charged.Add(giver.size() + 2);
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

size_t SlipSize(const SenderList& senders, const ReceiverList& receivers) {
  const size_t words = SlipText("", "").size();
  size_t longest = 0;
  int32_t i = 0;
  for (NameRef sender : senders) {
    longest = std::max(longest, words + senders.Name(sender).size() +
                                    senders.Name(receivers[i]).size());
    ++i;
  }
  return longest;
}

void WriteSlips(PendingFolder& folder, const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers,
                const std::vector<int32_t>* only, std::string_view note) {
  const size_t size = SlipSize(senders, receivers);
  int32_t i = 0;
  size_t next = 0;  // into only
  for (NameRef sender : senders) {
    if (!only || (next < only->size() && (*only)[next] == i)) {
      folder.Add(names[i], SlipText(senders.Name(sender),
                                    senders.Name(receivers[i]), size, note));
      ++next;
    }
    ++i;
  }
}

}  // namespace frostle
