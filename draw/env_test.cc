// SPDX-License-Identifier: MIT
#include "draw/env.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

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

}  // namespace
}  // namespace frostle
