// SPDX-License-Identifier: MIT
#include "draw/draw_pairs.h"

#include <algorithm>
#include <utility>

#include "draw/random_source.h"

namespace frostle {
namespace {

// Exchanges every position, in order, with one drawn from all positions,
// and the same positions of companions, if any. Each position is drawn
// kAhead exchanges early, so that its memory can be asked for before it is
// needed; the numbers drawn and the exchanges made are the same as one at a
// time.
template <bool kWithCompanions>
void RunPass(ReceiverList& receivers, int32_t* companions) {
  constexpr int32_t kAhead = 64;
  NameRef* entries = receivers.data();
  const int32_t n = receivers.size();
  int32_t drawn[kAhead];
  const auto draw = [&](int32_t i) {
    drawn[i % kAhead] = RandomBelow(n);
    __builtin_prefetch(&entries[drawn[i % kAhead]], 1);
    if (kWithCompanions) __builtin_prefetch(&companions[drawn[i % kAhead]], 1);
  };
  for (int32_t i = 0; i < std::min(kAhead, n); ++i) draw(i);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t other = drawn[i % kAhead];
    if (i < n - kAhead) draw(i + kAhead);  // i + kAhead could overflow
    std::swap(entries[i], entries[other]);
    if (kWithCompanions) std::swap(companions[i], companions[other]);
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

}  // namespace

int32_t DrawPairs(const SenderList& senders, ReceiverList& receivers,
                  PairRule* rule, int32_t last_pass) {
  int32_t* companions = rule ? rule->Companions() : nullptr;
  for (int32_t pass = 1;; ++pass) {
    if (companions) {
      RunPass<true>(receivers, companions);
    } else {
      RunPass<false>(receivers, nullptr);
    }
    if (pass == last_pass) return pass;
    if (pass >= MinDrawAttempts && !AnyoneDrewThemselves(senders, receivers) &&
        (!rule || rule->Allows(senders, receivers))) {
      return pass;
    }
  }
}

}  // namespace frostle
