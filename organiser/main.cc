// SPDX-License-Identifier: MIT
// frostle-organiser: the Secret Santa organiser's window.
#include <cstdio>
#include <exception>

#include "organiser/frostle_organiser.h"

int main(int argc, char** argv) {
  try {
    return frostle::RunOrganiser(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frostle-organiser: %s\n", error.what());
    return 1;
  }
}
