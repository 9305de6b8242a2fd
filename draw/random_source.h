// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_RANDOM_SOURCE_H_
#define FROSTLE_DRAW_RANDOM_SOURCE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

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

// The seed of one draw: a number, which seeds RandomSource as the old
// window's draw does, or a long seed of 128 bits, which fills the whole
// state of MT19937 so that every pairing can be drawn and no seed guessed.
class Seed {
 public:
  // The number n: seeds RandomSource as RandomSource().seed(n) does.
  static Seed Number(uint32_t n);

  // The long seed of the four words, the first written first in its text.
  static Seed Long(const std::array<uint32_t, 4>& words);

  // The seed that text writes: a decimal number from 0 to 4294967295, or
  // exactly 32 hex digits (either case) for a long seed; else nullopt.
  static std::optional<Seed> Parse(std::string_view text);

  // Whether it is a long seed, not a number.
  bool is_long() const { return is_long_; }

  // Its words: the number alone, or the four words of a long seed.
  std::span<const uint32_t> words() const {
    return std::span<const uint32_t>(words_.data(), is_long_ ? 4 : 1);
  }

  // The text that Parse reads back: the number in decimal, or a long seed
  // as 32 lowercase hex digits.
  std::string ToString() const;

  // Whether both are the same kind of seed with the same words.
  friend bool operator==(const Seed&, const Seed&) = default;

 private:
  Seed(bool is_long, const std::array<uint32_t, 4>& words)
      : is_long_(is_long), words_(words) {}

  bool is_long_;
  std::array<uint32_t, 4> words_;  // a number has the others 0
};

// A long seed of 128 bits from the system's random source (getrandom
// through Env), which nobody can guess as they could the clock. Throws
// IoError when it cannot be read.
Seed SystemSeed();

// Seeds RandomSource with the number seed: for the old window's draws.
void SeedRandomSource(uint32_t seed);

// Seeds RandomSource with seed: a number as the uint32_t overload does, a
// long seed through std::seed_seq of its four words.
void SeedRandomSource(const Seed& seed);

// The word that marks SearchRandom's stream apart from RandomSource's.
inline constexpr uint32_t kSearchStreamTag = 0x73656172;  // "sear"

// A generator of its own for the searches that decide a draw, seeded
// through std::seed_seq with seed's words and then kSearchStreamTag; it
// takes no number from RandomSource, so the draw's passes stay the same.
Mt19937 SearchRandom(const Seed& seed);

// floor(y * n / 2^32) for the next output y of RandomSource: a number from 0
// to n - 1. Requires n >= 1; consumes exactly one output.
inline int32_t RandomBelow(int32_t n) {
  const uint64_t y = RandomSource()();
  return static_cast<int32_t>((y * static_cast<uint64_t>(n)) >> 32);
}

}  // namespace frostle

#endif  // FROSTLE_DRAW_RANDOM_SOURCE_H_
