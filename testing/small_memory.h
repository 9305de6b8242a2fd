// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_SMALL_MEMORY_H_
#define FROSTLE_TESTING_SMALL_MEMORY_H_

#include <string>

#include "testing/fault_env.h"

namespace frostle {

// A FaultEnv that lets the names of a draw take 64 KiB of memory: running
// out of memory without using the machine's up.
class SmallMemoryEnv : public FaultEnv {
 public:
  SmallMemoryEnv() { LimitMemory(64 << 10); }
};

// A FaultEnv that leaves a draw of the names file at path the memory its
// names take and one page more: room to read them, none for tables on top.
class RoomForTheNamesEnv : public FaultEnv {
 public:
  explicit RoomForTheNamesEnv(const std::string& path);
};

// Writes at path `count` names, "Guest 0", "Guest 1" and so on, one a line.
void WriteNumberedNames(const std::string& path, int count);

// Writes at path a names file of 1 MiB, "Anna" and "Bert" over and over:
// more than a SmallMemoryEnv lets a draw take.
void WriteTooManyNames(const std::string& path);

}  // namespace frostle

#endif  // FROSTLE_TESTING_SMALL_MEMORY_H_
