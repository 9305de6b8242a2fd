// SPDX-License-Identifier: MIT
// frostle-organiser: the Secret Santa organiser's window.
#include <cstdio>
#include <exception>

#include "draw/temporaries.h"
#include "organiser/frostle_organiser.h"

int main(int argc, char** argv) {
  // A window closed by a signal while saving leaves nothing behind.
  frostle::RemoveTemporariesOnSignals();
  try {
    return frostle::RunOrganiser(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frostle-organiser: %s\n", error.what());
    return 1;
  }
}
