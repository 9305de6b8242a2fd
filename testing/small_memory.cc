// SPDX-License-Identifier: MIT
#include "testing/small_memory.h"

#include "testing/test_util.h"

namespace frostle {

void WriteTooManyNames(const std::string& path) {
  std::string names;
  while (names.size() < (1 << 20)) names += "Anna\nBert\n";
  WriteFileBytes(path, names);
}

}  // namespace frostle
