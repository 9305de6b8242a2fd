// SPDX-License-Identifier: MIT
#include "draw/env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace frostle {
namespace {

struct LimitCase {
  const char* name;
  int resource;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class MemoryLimitTest : public ::testing::TestWithParam<LimitCase> {};

// In a child: lowers the soft limit of resource to half the physical memory
// and prints what the Env makes of it, then ends at once.
[[noreturn]] void PrintLimitUnder(int resource, size_t limit) {
  struct rlimit rlimit;
  if (::getrlimit(resource, &rlimit) != 0) std::_Exit(2);
  rlimit.rlim_cur = limit;
  if (::setrlimit(resource, &rlimit) != 0) std::_Exit(3);
  std::fprintf(stderr, "limit %s\n",
               Env().MemoryLimit() == limit ? "kept" : "ignored");
  std::_Exit(0);
}

// Either limit of the process, when below the physical memory, is the most
// that the names may take.
TEST_P(MemoryLimitTest, IsTheProcessLimitWhenLower) {
  const size_t physical = static_cast<size_t>(::sysconf(_SC_PHYS_PAGES)) *
                          static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_EXIT(PrintLimitUnder(GetParam().resource, physical / 2),
              ::testing::ExitedWithCode(0), "^limit kept\n$");
}

INSTANTIATE_TEST_SUITE_P(Limits, MemoryLimitTest,
                         ::testing::Values(LimitCase{"address_space",
                                                     RLIMIT_AS},
                                           LimitCase{"data", RLIMIT_DATA}),
                         [](const auto& info) { return info.param.name; });

// More files than are synced at once, some that cannot be synced: each
// file's own result, whichever thread synced it.
TEST(FsyncEachTest, TellsTheResultOfEachFile) {
  TempDir dir;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  std::vector<int> fds, expected;
  for (int k = 0; k < 50; ++k) {
    if (k % 10 == 3) {
      fds.push_back(pipe_fds[0]);  // a pipe is not synced
      expected.push_back(EINVAL);
    } else if (k % 10 == 7) {
      fds.push_back(-1);
      expected.push_back(EBADF);
    } else {
      const std::string path = dir / std::to_string(k);
      WriteFileBytes(path, "a slip");
      fds.push_back(::open(path.c_str(), O_RDWR));
      expected.push_back(0);
    }
  }
  std::vector<int> errors(fds.size(), -1);
  Env().FsyncEach(fds, errors);
  EXPECT_EQ(errors, expected);
  for (size_t k = 0; k < fds.size(); ++k) {
    if (expected[k] == 0) ::close(fds[k]);
  }
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace frostle
