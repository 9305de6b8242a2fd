// SPDX-License-Identifier: MIT
#include "party/slips.h"

#include <algorithm>
#include <unordered_set>

namespace frostle {
namespace {

constexpr size_t kMaxFileName = 255;

// Bytes that a name's entry takes in the table beyond its own, roughly.
constexpr size_t kPerName = sizeof(std::string) + 48;

}  // namespace

std::string SlipFileName(std::string_view giver, std::string_view suffix) {
  std::string name;
  if (giver.starts_with('.') || giver.starts_with('-')) name = "_";
  for (char c : giver) name += c == '/' || c == '\0' ? '_' : c;
  name.resize(std::min(name.size(), kMaxFileName - suffix.size()));
  return name += suffix;
}

std::vector<std::string> SlipFileNames(const SenderList& senders,
                                       MemoryBudget& budget) {
  budget.Charge(static_cast<size_t>(senders.size()) * kPerName);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(senders.size()));
  // Views of the names, which stay where they are: names never grows.
  std::unordered_set<std::string_view> taken;
  for (NameRef sender : senders) {
    const std::string_view giver = senders.Name(sender);
    budget.Charge(giver.size() + 2);
    std::string name = SlipFileName(giver);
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
