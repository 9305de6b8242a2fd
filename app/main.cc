// SPDX-License-Identifier: MIT
// frostle-it: the Secret Santa window.
#include <cstdio>
#include <exception>

#include "app/frostle_it.h"

int main(int argc, char** argv) {
  try {
    return frostle::RunFrostleIt(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frostle-it: %s\n", error.what());
    return 1;
  }
}
