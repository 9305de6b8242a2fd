// SPDX-License-Identifier: MIT
#include "draw/random_source.h"

#include <ctime>

namespace frostle {

void SeedFromClock() {
  SeedRandomSource(static_cast<uint32_t>(std::time(nullptr)));
}

void SeedRandomSource(uint32_t seed) { RandomSource().seed(seed); }

}  // namespace frostle
