// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_DRAW_PAIRING_H_
#define FROSTLE_PARTY_DRAW_PAIRING_H_

#include <string>

#include "draw/name_lists.h"
#include "party/exclusions.h"
#include "party/memory_budget.h"

namespace frostle {

// The one draw of frostle-draw and the organiser's window: puts into
// receivers, which holds the names of senders in their order, a pairing
// drawn with numbers from RandomSource, so that the same seed, names and
// exclusions give the same pairs in both. Without exclusions (null) it is
// the Parts' window's draw: its passes, at most MaxDrawAttempts. With
// exclusions (sealed, leaving a pairing: Pairing::WhyImpossible() gives
// "") the same passes go on for longer, then a search finds the pairing
// that exists. Returns "" when drawn, else why not, naming the people.
// Tables are charged to budget (std::bad_alloc when it is short).
std::string DrawPairing(const SenderList& senders, ReceiverList& receivers,
                        Exclusions* exclusions, MemoryBudget& budget);

}  // namespace frostle

#endif  // FROSTLE_PARTY_DRAW_PAIRING_H_
