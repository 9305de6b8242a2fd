// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_MEMORY_BUDGET_H_
#define FROSTLE_PARTY_MEMORY_BUDGET_H_

#include <cstddef>
#include <new>

#include "draw/env.h"

namespace frostle {

// The memory that frostle-draw's own tables may take, on top of the names:
// every table is charged here before it is made, so that all of them
// together stay within Env::MemoryLimit().
class MemoryBudget {
 public:
  // A budget of Env::Current().MemoryLimit() less used, the bytes that the
  // names already take.
  explicit MemoryBudget(size_t used)
      : left_(Left(Env::Current().MemoryLimit(), used)) {}

  // Takes bytes from the budget; throws std::bad_alloc when they are not
  // left.
  void Charge(size_t bytes) {
    if (bytes > left_) throw std::bad_alloc();
    left_ -= bytes;
  }

  // Gives back bytes charged earlier, once their table is gone.
  void Release(size_t bytes) { left_ += bytes; }

 private:
  static size_t Left(size_t limit, size_t used) {
    return used < limit ? limit - used : 0;
  }

  size_t left_;
};

}  // namespace frostle

#endif  // FROSTLE_PARTY_MEMORY_BUDGET_H_
