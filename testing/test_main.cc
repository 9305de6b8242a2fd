// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/test_runner.h"

// Lets GoogleTest take its flags off the command line, then runs the tests.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return frostle::RunAllTestsFailingOnExit();
}
