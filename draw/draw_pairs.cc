#include "draw/draw_pairs.h"

#include "draw/random_source.h"

namespace frostle {
namespace {

// Exchanges every position, in order, with one drawn from all positions.
void RunPass(ReceiverList& receivers) {
  const int32_t n = receivers.size();
  for (int32_t i = 0; i < n; ++i) receivers.Swap(i, RandomBelow(n));
}

bool AnyoneDrewThemselves(const SenderList& senders,
                          const ReceiverList& receivers) {
  for (int32_t i = 0; i < senders.size(); ++i) {
    if (receivers.MatchesSender(senders, i)) return true;
  }
  return false;
}

}  // namespace

int32_t DrawPairs(const SenderList& senders, ReceiverList& receivers) {
  for (int32_t pass = 1;; ++pass) {
    RunPass(receivers);
    if (pass == MaxDrawAttempts) return pass;
    if (pass >= MinDrawAttempts && !AnyoneDrewThemselves(senders, receivers)) {
      return pass;
    }
  }
}

}  // namespace frostle
