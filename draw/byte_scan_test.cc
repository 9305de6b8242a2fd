// SPDX-License-Identifier: MIT
#include "draw/byte_scan.h"

#include <gtest/gtest.h>

namespace frostle {
namespace {

constexpr char kBytes[] = "\x01\x02\x03\x04\x05\x06\x07\x88";

// The first byte is the lowest, when the compiler works it out and when the
// machine loads it, whatever the machine's byte order.
TEST(LoadLittleEndianTest, PutsTheFirstByteLowestOnEveryMachine) {
  static_assert(LoadLittleEndian(kBytes) == 0x8807060504030201u);
  const char* volatile bytes = kBytes;  // loaded at run time
  EXPECT_EQ(LoadLittleEndian(bytes), 0x8807060504030201u);
}

}  // namespace
}  // namespace frostle
