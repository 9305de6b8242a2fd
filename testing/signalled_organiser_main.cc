// SPDX-License-Identifier: MIT
// frostle-organiser for tests that signal it while it saves: when
// FROSTLE_TEST_SIGTERM_AT_RENAME is N, the program sends itself SIGTERM
// just before its Nth rename, as a user's kill would arrive then, and goes
// on once some thread has taken the signal.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "draw/env.h"
#include "organiser/frostle_organiser.h"
#include "testing/fault_env.h"
#include "ui/quit_signals.h"

int main(int argc, char** argv) {
  frostle::HoldQuitSignals();
  frostle::FaultEnv env;
  if (const char* nth = std::getenv("FROSTLE_TEST_SIGTERM_AT_RENAME")) {
    env.Inject(frostle::FaultEnv::Do(
        frostle::FaultEnv::Op::kRenameat2, "",
        [] {
          ::kill(::getpid(), SIGTERM);
          sigset_t pending;
          do {
            std::this_thread::yield();
            ::sigpending(&pending);
          } while (::sigismember(&pending, SIGTERM));
        },
        std::atoi(nth)));
  }
  const frostle::ScopedEnv scoped(env);
  try {
    return frostle::RunOrganiser(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frostle-organiser: %s\n", error.what());
    return 1;
  }
}
