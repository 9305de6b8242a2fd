// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_SMALL_MEMORY_H_
#define FROSTLE_TESTING_SMALL_MEMORY_H_

#include <string>

#include "draw/fault_env.h"

namespace frostle {

// A FaultEnv that lets the names of a draw take 64 KiB of memory: running
// out of memory without using the machine's up.
class SmallMemoryEnv : public FaultEnv {
 public:
  SmallMemoryEnv() { LimitMemory(64 << 10); }
};

// Writes at path a names file of 1 MiB, "Anna" and "Bert" over and over:
// more than a SmallMemoryEnv lets a draw take.
void WriteTooManyNames(const std::string& path);

}  // namespace frostle

#endif  // FROSTLE_TESTING_SMALL_MEMORY_H_
