// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_RANDOM_SOURCE_H_
#define FROSTLE_DRAW_RANDOM_SOURCE_H_

#include <cstdint>
#include <random>

namespace frostle {

// The standard library's MT19937 on 32-bit words: the same numbers as
// std::mt19937, whose words are 64 bits wide on Linux, at three times its
// speed.
using Mt19937 =
    std::mersenne_twister_engine<uint32_t, 32, 624, 397, 31, 0x9908b0df, 11,
                                 0xffffffff, 7, 0x9d2c5680, 15, 0xefc60000, 18,
                                 1812433253>;

namespace internal {
inline Mt19937 generator;
}  // namespace internal

// The process's one pseudo-random generator, the reference MT19937. It
// lives from start-up to exit and only the draw reads it.
inline Mt19937& RandomSource() { return internal::generator; }

// Seeds RandomSource with the low 32 bits of time(nullptr). Called once, at
// start-up, before any draw.
void SeedFromClock();

// A seed from the system's random source (getrandom through Env), which
// nobody can guess as they could the clock. Throws IoError when it cannot
// be read.
uint32_t SystemSeed();

// Seeds RandomSource with seed: for reproducible draws from the command line.
void SeedRandomSource(uint32_t seed);

// floor(y * n / 2^32) for the next output y of RandomSource: a number from 0
// to n - 1. Requires n >= 1; consumes exactly one output.
inline int32_t RandomBelow(int32_t n) {
  const uint64_t y = RandomSource()();
  return static_cast<int32_t>((y * static_cast<uint64_t>(n)) >> 32);
}

}  // namespace frostle

#endif  // FROSTLE_DRAW_RANDOM_SOURCE_H_
