// SPDX-License-Identifier: MIT
#include "draw/draw_pairs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "draw/random_source.h"

namespace frostle {
namespace {

// Exchanges every position of entries, in order, with one drawn from all
// positions. Each position is drawn kAhead exchanges early, so that its
// memory can be asked for before it is needed; the numbers drawn and the
// exchanges made are the same as one at a time.
template <typename Entry>
void RunPass(Entry* entries, int32_t n) {
  constexpr int32_t kAhead = 64;
  int32_t drawn[kAhead];
  const auto draw = [&](int32_t i) {
    drawn[i % kAhead] = RandomBelow(n);
    __builtin_prefetch(&entries[drawn[i % kAhead]], 1);
  };
  for (int32_t i = 0; i < std::min(kAhead, n); ++i) draw(i);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t other = drawn[i % kAhead];
    if (i < n - kAhead) draw(i + kAhead);  // i + kAhead could overflow
    std::swap(entries[i], entries[other]);
  }
}

bool AnyoneDrewThemselves(const SenderList& senders,
                          const ReceiverList& receivers) {
  int32_t i = 0;
  for (NameRef sender : senders) {
    if (senders.SameName(sender, receivers[i++])) return true;
  }
  return false;
}

// The same, where names, n receivers, still stand as the senders do and
// the companions tell the arrangement: receiver i is names[companions[i]].
bool AnyoneDrewThemselves(const SenderList& senders, const NameRef* names,
                          int32_t n, const int32_t* companions) {
  constexpr int32_t kAhead = 16;
  for (int32_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&names[companions[i + kAhead]]);
    if (senders.SameName(names[i], names[companions[i]])) return true;
  }
  return false;
}

// Puts into receivers, which stand as the senders do, the arrangement that
// companions tell: receiver i becomes the one at companions[i], cycle by
// cycle of them.
void Arrange(ReceiverList& receivers, const int32_t* companions) {
  NameRef* entries = receivers.data();
  const int32_t n = receivers.size();
  std::vector<bool> moved(static_cast<size_t>(n));
  for (int32_t start = 0; start < n; ++start) {
    if (moved[start]) continue;
    const NameRef first = entries[start];
    int32_t at = start;
    for (;;) {
      moved[at] = true;
      const int32_t from = companions[at];
      if (from == start) break;
      entries[at] = entries[from];
      at = from;
    }
    entries[at] = first;
  }
}

// DrawPairs with a rule's companions: the passes exchange the companions
// alone, which tell the arrangement, and leave the receivers as they stand.
int32_t DrawCompanions(const SenderList& senders, ReceiverList& receivers,
                       const PairRule& rule, int32_t* companions,
                       int32_t last_pass) {
  for (int32_t pass = 1;; ++pass) {
    RunPass(companions, receivers.size());
    if (pass == last_pass) return pass;
    if (pass >= MinDrawAttempts &&
        !AnyoneDrewThemselves(senders, receivers.data(), receivers.size(),
                              companions) &&
        rule.Allows(senders, receivers)) {
      return pass;
    }
  }
}

}  // namespace

int32_t DrawPairs(const SenderList& senders, ReceiverList& receivers,
                  PairRule* rule, int32_t last_pass) {
  int32_t* companions = rule ? rule->Companions() : nullptr;
  if (companions) {
    const int32_t passes =
        DrawCompanions(senders, receivers, *rule, companions, last_pass);
    Arrange(receivers, companions);
    return passes;
  }
  for (int32_t pass = 1;; ++pass) {
    RunPass(receivers.data(), receivers.size());
    if (pass == last_pass) return pass;
    if (pass >= MinDrawAttempts && !AnyoneDrewThemselves(senders, receivers) &&
        (!rule || rule->Allows(senders, receivers))) {
      return pass;
    }
  }
}

}  // namespace frostle
