// SPDX-License-Identifier: MIT
#include "testing/test_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace frostle {
namespace {

// Makes an exit() during the tests count as a failure: an atexit handler checks a flag that is
// true only while RUN_ALL_TESTS() runs, so the normal exit after it passes untouched.
bool tests_running = false;

void FailIfTestsAreRunning() {
  if (!tests_running) return;
  const ::testing::TestInfo* test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  std::fprintf(stderr, "FAILED: the program exited in the middle of %s.%s\n",
               test ? test->test_suite_name() : "the tests",
               test ? test->name() : "");
  std::fflush(stderr);
  // Calling exit() again inside an atexit handler is undefined, so this sets the status and ends
  // at once.
  _exit(1);
}

}  // namespace

int RunAllTestsFailingOnExit() {
  std::atexit(FailIfTestsAreRunning);
  tests_running = true;
  const int status = RUN_ALL_TESTS();
  tests_running = false;
  return status;
}

}  // namespace frostle
