// SPDX-License-Identifier: MIT
#include "draw/random_source.h"

#include <cerrno>
#include <ctime>

#include "draw/env.h"
#include "draw/io_error.h"

namespace frostle {

void SeedFromClock() {
  SeedRandomSource(static_cast<uint32_t>(std::time(nullptr)));
}

uint32_t SystemSeed() {
  uint32_t seed;
  for (;;) {
    const ssize_t got = Env::Current().GetRandom(&seed, sizeof seed, 0);
    if (got == sizeof seed) return seed;
    if (got < 0 && errno != EINTR) {
      throw IoError("read", "the random source", errno);
    }
  }
}

void SeedRandomSource(uint32_t seed) { RandomSource().seed(seed); }

}  // namespace frostle
