// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_FAULT_ENV_H_
#define FROSTLE_DRAW_FAULT_ENV_H_

#include <cstddef>
#include <ostream>
#include <vector>

#include "draw/env.h"

namespace frostle {

// An Env for tests that makes the real calls, records every file call, and
// answers the calls its faults name in their place.
class FaultEnv : public Env {
 public:
  enum class Call { kOpen, kRead, kWrite, kClose, kFstat };

  // One call as it was made.
  struct Record {
    Call call;
    int fd;       // -1 for opens
    size_t size;  // bytes asked to read or write
    ssize_t result;
  };

  // What to do instead of the real call, for `times` calls of one kind in a
  // row starting with the `nth` (counted from 1, over all files).
  struct Fault {
    Call call;
    int nth;
    int times = 1;
    // Fail with this errno. A failing close still releases the descriptor,
    // as Linux does.
    int error = 0;
    // With error 0, a write that takes only the first `accepted` bytes.
    size_t accepted = 0;
  };

  void Inject(const Fault& fault) { faults_.push_back(fault); }

  // Makes MemoryLimit() give bytes.
  void LimitMemory(size_t bytes) { memory_limit_ = bytes; }

  // Every call made so far, in order.
  const std::vector<Record>& calls() const { return calls_; }

  // The calls of kind call.
  std::vector<Record> CallsOf(Call call) const;

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Close(int fd) override;
  int Fstat(int fd, struct stat* info) override;
  size_t MemoryLimit() override {
    return memory_limit_ ? memory_limit_ : Env::MemoryLimit();
  }

 private:
  // The fault for the next call of kind call, or null; counts the call.
  const Fault* Next(Call call);
  ssize_t Note(Call call, int fd, size_t size, ssize_t result);

  std::vector<Fault> faults_;
  std::vector<Record> calls_;
  int counts_[5] = {};
  size_t memory_limit_ = 0;
};

std::ostream& operator<<(std::ostream& out, FaultEnv::Call call);

}  // namespace frostle

#endif  // FROSTLE_DRAW_FAULT_ENV_H_
