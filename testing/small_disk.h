// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_SMALL_DISK_H_
#define FROSTLE_TESTING_SMALL_DISK_H_

#include <gtest/gtest.h>

#include <cstddef>

#include "testing/test_util.h"

namespace frostle {

// A tmpfs of 64 KiB of the test's own, mounted over a temporary folder, so
// that a real file system runs out of space where the test wants it to.
// Skips the test where no tmpfs can be mounted (only root may).
class SmallDiskTest : public ::testing::Test {
 protected:
  void SetUp() override;
  ~SmallDiskTest() override;

  // Fills the disk up to all but pages pages of 4 KiB, each of which takes
  // one small file.
  void LeaveFree(size_t pages);

  TempDir disk_;
  bool mounted_ = false;
};

}  // namespace frostle

#endif  // FROSTLE_TESTING_SMALL_DISK_H_
