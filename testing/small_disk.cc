// SPDX-License-Identifier: MIT
#include "testing/small_disk.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace frostle {

// Mounts a tmpfs for the test and fills it as far as asked. mounted_ is set only after the mount
// succeeds, so the destructor leaves a skipped test's folder alone.
void SmallDiskTest::SetUp() {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting a tmpfs needs root, which CI has";
  }
  ASSERT_EQ(::mount("tmpfs", disk_.path().c_str(), "tmpfs", 0, "size=64k"), 0)
      << std::strerror(errno);
  mounted_ = true;
}

SmallDiskTest::~SmallDiskTest() {
  if (mounted_) ::umount(disk_.path().c_str());
}

void SmallDiskTest::LeaveFree(size_t pages) {
  struct statvfs info;
  ASSERT_EQ(::statvfs(disk_.path().c_str(), &info), 0);
  ASSERT_EQ(info.f_frsize, 4096u);
  // Keeps the unsigned subtraction below from wrapping. With 16 pages free and 2 asked for, the
  // filler takes 14.
  ASSERT_GE(info.f_bavail, pages);
  WriteFileBytes(disk_ / "filler",
                 std::string((info.f_bavail - pages) * 4096, 'x'));
}

}  // namespace frostle
