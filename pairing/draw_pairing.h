// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_DRAW_PAIRING_H_
#define FROSTLE_PAIRING_DRAW_PAIRING_H_

#include <string>

#include "draw/name_lists.h"
#include "pairing/pairing.h"
#include "people/memory_budget.h"
#include "rules/exclusions.h"

namespace frostle {

// Why verdict allows no draw, in frostle-draw's words: "No pairing is
// possible: ..." or "Could not decide whether a pairing is possible: ...";
// "" when it allows one.
std::string WhyNoDraw(const Verdict& verdict);

// The one draw of frostle-draw and the organiser's window: puts into
// receivers, which holds the names of senders in their order, a pairing
// drawn with numbers from RandomSource, so that the same seed, names and
// exclusions give the same pairs in both. First the passes of the Parts'
// window's draw, then the same passes for longer (LastPassFor), then a
// pairing drawn fairly among all there are (Pairing::Find). exclusions
// (sealed) and pairing, their Pairing decided possible, are both given or
// both null: a plain draw, which decides only if its passes find nothing.
// Gives the verdict: possible when drawn, else why not. Tables are charged
// to budget (std::bad_alloc when it is short).
Verdict DrawPairing(const SenderList& senders, ReceiverList& receivers,
                    Exclusions* exclusions, Pairing* pairing,
                    MemoryBudget& budget);

}  // namespace frostle

#endif  // FROSTLE_PAIRING_DRAW_PAIRING_H_
