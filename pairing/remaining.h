// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_REMAINING_H_
#define FROSTLE_PAIRING_REMAINING_H_

#include <cstdint>
#include <numeric>
#include <vector>

namespace frostle {

// The numbers 0 to n - 1, some of which are taken out: the next one left
// from any k in near constant time (a union-find that points each number
// taken out at the next, with path halving). A search over people that are
// all alike but for a few exclusions walks it, so that each person it
// reaches costs once and each one it skips is an exclusion.
class Remaining {
 public:
  // All of 0 to n - 1 left.
  explicit Remaining(int32_t n = 0) { Reset(n); }

  // All of 0 to n - 1 left again.
  void Reset(int32_t n) {
    next_.resize(n + 1);
    std::iota(next_.begin(), next_.end(), 0);
  }

  // The least number left that is at least k, or n when none is.
  int32_t Next(int32_t k) {
    while (next_[k] != k) {
      next_[k] = next_[next_[k]];
      k = next_[k];
    }
    return k;
  }

  // Takes k out. Requires k < n.
  void Remove(int32_t k) { next_[k] = k + 1; }

 private:
  std::vector<int32_t> next_;  // one more, n, which is never taken out
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_REMAINING_H_
