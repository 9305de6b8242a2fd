// SPDX-License-Identifier: MIT
#include "pairing/draw_pairing.h"

#include <optional>

#include "draw/draw_pairs.h"
#include "people/people.h"

namespace frostle {

// Draws a pairing in stages, from cheap to thorough, and puts a verdict that allows none into
// words. Quick passes come first, and only when they run out is a pairing searched for, with the
// caller's rules or, in a plain draw, with an empty set of them built on the spot.
std::string WhyNoDraw(const Verdict& verdict) {
  switch (verdict.kind) {
    case Verdict::Kind::kPossible:
      return "";
    case Verdict::Kind::kImpossible:
      return "No pairing is possible: " + verdict.why;
    case Verdict::Kind::kUndrawn:
      return "Could not draw a fair pairing in time: " + verdict.why;
    case Verdict::Kind::kUndecided:
      break;
  }
  return "Could not decide whether a pairing is possible: " + verdict.why;
}

Verdict DrawPairing(const SenderList& senders, ReceiverList& receivers,
                    Exclusions* exclusions, Pairing* pairing,
                    MemoryBudget& budget) {
  const int32_t last_pass = LastPassFor(senders.size());
  // Fewer passes than the limit means that one succeeded and receivers is filled, so the default
  // verdict, possible, is returned.
  if (DrawPairs(senders, receivers, exclusions, last_pass) < last_pass) {
    return {};
  }
  if (pairing) return pairing->Find(senders, receivers);
  // A plain draw needs people, without exclusions, only now.
  const People people(senders, budget);
  Exclusions none(people, false, budget);
  // The order matters: exclusions are sealed before a Pairing is built on them, and Find runs only
  // after Decide has found a pairing possible.
  none.Seal();
  Pairing plain(none, budget);
  const Verdict verdict = plain.Decide();
  if (verdict.kind != Verdict::Kind::kPossible) return verdict;
  return plain.Find(senders, receivers);
}

}  // namespace frostle
