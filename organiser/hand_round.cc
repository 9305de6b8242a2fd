// SPDX-License-Identifier: MIT
#include "organiser/hand_round.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace frostle {

// Turns a draw into one slip per giver name and keeps which slips have been looked at. The
// constructor pairs each sender with the receiver at the same position; Look then hands out a
// slip's receivers and sets the flag that LookedCount and Told count.
HandRound::HandRound(const DrawnParty& drawn) {
  const bool update = !drawn.updated_from.empty();
  auto changed = drawn.changed.begin();
  // Where each name is in givers_: a name on several lines gives to each
  // of their receivers, and sees them all at once.
  std::map<std::string_view, size_t> index;
  int32_t position = 0;
  for (NameRef sender : drawn.senders) {
    const int32_t i = position++;
    if (update) {
      if (changed == drawn.changed.end()) break;
      if (*changed != i) continue;
      ++changed;
    }
    const std::string_view name = drawn.senders.Name(sender);
    auto [at, added] = index.emplace(name, givers_.size());
    if (added) givers_.push_back({std::string(name), {}, false});
    givers_[at->second].receivers.emplace_back(
        drawn.senders.Name(drawn.receivers[i]));
  }
}

size_t HandRound::LookedCount() const {
  return std::ranges::count_if(givers_,
                               [](const Slip& slip) { return slip.looked; });
}

std::optional<std::vector<std::string>> HandRound::Look(size_t giver) {
  Slip& slip = givers_[giver];
  if (slip.looked) return std::nullopt;
  slip.looked = true;
  return slip.receivers;
}

std::string HandRound::Told() const {
  const size_t looked = LookedCount();
  if (looked == 0) return "";
  return std::to_string(looked) + " of " + std::to_string(size()) + " givers" +
         (looked == 1 ? " has" : " have") + " seen whom they give to.";
}

}  // namespace frostle
