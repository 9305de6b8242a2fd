// SPDX-License-Identifier: MIT
#include "cli/large_allocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace frostle {
namespace {

// The flags of the mapping of this process that holds address, as
// /proc/self/smaps tells them ("rd wr mr mw me ac hg"); "" when none does.
std::string FlagsOfMappingAt(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = begin <= uintptr_t(address) && uintptr_t(address) < end;
    } else if (inside && line.starts_with("VmFlags:")) {
      return line.substr(8) + ' ';
    }
  }
  return "";
}

TEST(LargeAllocationsTest, ALargeTableAsksForHugePages) {
  std::vector<int32_t> table(kLargeAllocation / sizeof(int32_t));
  EXPECT_NE(FlagsOfMappingAt(table.data()).find(" hg "), std::string::npos)
      << FlagsOfMappingAt(table.data());
  EXPECT_EQ(uintptr_t(table.data()) % (size_t{2} << 20), 0u);
}

}  // namespace
}  // namespace frostle
