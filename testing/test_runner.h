// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_TEST_RUNNER_H_
#define FROSTLE_TESTING_TEST_RUNNER_H_

namespace frostle {

// RUN_ALL_TESTS(), except that a program under test that calls exit() in
// the middle of the tests ends the run with status 1 and says so, instead
// of a status that could read as a pass. Death tests end their child with
// _exit(), which this leaves alone.
int RunAllTestsFailingOnExit();

}  // namespace frostle

#endif  // FROSTLE_TESTING_TEST_RUNNER_H_
