// SPDX-License-Identifier: MIT
#include "party/draw_pairing.h"

#include "draw/draw_pairs.h"
#include "party/pairing.h"
#include "party/people.h"
#include "party/quote.h"

namespace frostle {
namespace {

// Why the passes without exclusions found no pairing.
std::string NoPairing(const SenderList& senders, MemoryBudget& budget) {
  const People people(senders, budget);
  int32_t most = 0;
  for (int32_t person = 1; person < people.size(); ++person) {
    if (people.Count(person) > people.Count(most)) most = person;
  }
  // Each line of a name needs a receiver among the lines of other names, so a name on more than
  // half of them cannot be paired: with 3 of 5 lines, three givers would share two receivers.
  if (2 * people.Count(most) > senders.size()) {
    return "No pairing is possible: " + Quoted(people.Name(most)) + " is " +
           std::to_string(people.Count(most)) + " of the " +
           std::to_string(senders.size()) + " names";
  }
  return "No acceptable pairing turned up in " +
         std::to_string(MaxDrawAttempts - MinDrawAttempts) + " tries";
}

}  // namespace

std::string DrawPairing(const SenderList& senders, ReceiverList& receivers,
                        Exclusions* exclusions, MemoryBudget& budget) {
  if (!exclusions) {
    // A result below MaxDrawAttempts means a pass succeeded; reaching it means they all failed.
    if (DrawPairs(senders, receivers) < MaxDrawAttempts) return "";
    return NoPairing(senders, budget);
  }
  const int32_t last_pass = LastPassFor(senders.size());
  // Reaching last_pass means the passes gave out, so the search supplies the pairing; a smaller
  // result keeps what was drawn.
  if (DrawPairs(senders, receivers, exclusions, last_pass) == last_pass) {
    Pairing(*exclusions, budget).Find(senders, receivers);
  }
  return "";
}

}  // namespace frostle
