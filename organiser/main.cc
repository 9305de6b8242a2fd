// SPDX-License-Identifier: MIT
// frostle-organiser: the Secret Santa organiser's window.
#include <cstdio>
#include <exception>

#include "organiser/frostle_organiser.h"
#include "ui/quit_signals.h"

int main(int argc, char** argv) {
  // Before any thread starts: a signal waits for the main loop, which lets
  // the work that runs finish before the window closes.
  frostle::HoldQuitSignals();
  try {
    return frostle::RunOrganiser(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frostle-organiser: %s\n", error.what());
    return 1;
  }
}
