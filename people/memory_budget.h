// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PEOPLE_MEMORY_BUDGET_H_
#define FROSTLE_PEOPLE_MEMORY_BUDGET_H_

#include <cstddef>
#include <new>

#include "draw/env.h"

namespace frostle {

// The memory that frostle-draw's own tables may take, on top of the names:
// every table is charged here (through a Charged) before it is made, so
// that all of them together stay within Env::MemoryLimit().
class MemoryBudget {
 public:
  // A budget of Env::Current().MemoryLimit() less used, the bytes that the
  // names already take.
  explicit MemoryBudget(size_t used)
      : left_(Left(Env::Current().MemoryLimit(), used)) {}

 private:
  friend class Charged;

  static size_t Left(size_t limit, size_t used) {
    return used < limit ? limit - used : 0;
  }

  void Charge(size_t bytes) {
    if (bytes > left_) throw std::bad_alloc();
    left_ -= bytes;
  }

  void Release(size_t bytes) { left_ += bytes; }

  size_t left_;
};

// Bytes taken from a budget for as long as this lives: the one way to
// charge it. Throws std::bad_alloc, charging nothing, when they are not
// left.
class Charged {
 public:
  // Charges bytes to budget, which must outlive this.
  explicit Charged(MemoryBudget& budget, size_t bytes = 0) : budget_(&budget) {
    budget_->Charge(bytes);
    bytes_ = bytes;
  }
  Charged(const Charged&) = delete;
  Charged& operator=(const Charged&) = delete;
  ~Charged() { budget_->Release(bytes_); }

  // Charges bytes more, to be given back with the rest.
  void Add(size_t bytes) {
    budget_->Charge(bytes);
    bytes_ += bytes;
  }

  // The bytes charged.
  size_t bytes() const { return bytes_; }

  // The budget charged.
  MemoryBudget& budget() const { return *budget_; }

 private:
  MemoryBudget* budget_;
  size_t bytes_ = 0;
};

}  // namespace frostle

#endif  // FROSTLE_PEOPLE_MEMORY_BUDGET_H_
