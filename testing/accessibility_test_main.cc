// SPDX-License-Identifier: MIT
// Runs tests that drive programs as a screen reader would, on a desktop of
// their own: a virtual X server, a session bus and the accessibility bus.
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "testing/accessibility.h"
#include "testing/test_runner.h"

namespace frostle {
namespace {
std::optional<AccessibleDesktop> desktop;
}  // namespace

AccessibleDesktop& TheDesktop() { return *desktop; }

}  // namespace frostle

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  try {
    frostle::desktop.emplace();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  const int status = frostle::RunAllTestsFailingOnExit();
  frostle::desktop.reset();
  return status;
}
