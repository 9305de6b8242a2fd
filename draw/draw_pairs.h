// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_DRAW_PAIRS_H_
#define FROSTLE_DRAW_DRAW_PAIRS_H_

#include <cstdint>

#include "draw/name_lists.h"

namespace frostle {

// Passes after which the draw gives up.
inline constexpr int32_t MaxDrawAttempts = 50;

// The first pass whose arrangement may be accepted.
inline constexpr int32_t MinDrawAttempts = 2;

// A further test that an arrangement must pass to be accepted.
class PairRule {
 public:
  virtual ~PairRule() = default;

  // True when the arrangement of receivers against senders is allowed.
  virtual bool Allows(const SenderList& senders,
                      const ReceiverList& receivers) const = 0;
};

// Reorders receivers by passes of RandomSource exchanges until no position
// pairs a name with an equal name, and rule (if given) allows the
// arrangement, from pass MinDrawAttempts on. Returns the passes run: below
// MaxDrawAttempts on success, MaxDrawAttempts on failure, when receivers
// holds an arrangement that must not be used. Requires both lists to hold
// the same two or more names in the same order.
int32_t DrawPairs(const SenderList& senders, ReceiverList& receivers,
                  const PairRule* rule = nullptr);

}  // namespace frostle

#endif  // FROSTLE_DRAW_DRAW_PAIRS_H_
