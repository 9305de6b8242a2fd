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

  // Null, or receivers.size() numbers that every pass exchanges exactly as
  // it exchanges the receivers: entry i then tells where the receiver at
  // position i stood before the first pass. Asked once, before the passes.
  virtual int32_t* Companions() { return nullptr; }

  // True when the arrangement of receivers against senders is allowed.
  virtual bool Allows(const SenderList& senders,
                      const ReceiverList& receivers) const = 0;
};

// Reorders receivers by passes of RandomSource exchanges until no position
// pairs a name with an equal name, and rule (if given) allows the
// arrangement, from pass MinDrawAttempts on, giving up after pass
// last_pass, whose arrangement is not examined. Returns the passes run:
// below last_pass on success, last_pass on failure, when receivers holds an
// arrangement that must not be used. Requires both lists to hold the same
// two or more names in the same order, and last_pass >= MinDrawAttempts.
int32_t DrawPairs(const SenderList& senders, ReceiverList& receivers,
                  PairRule* rule = nullptr,
                  int32_t last_pass = MaxDrawAttempts);

}  // namespace frostle

#endif  // FROSTLE_DRAW_DRAW_PAIRS_H_
