// SPDX-License-Identifier: MIT
#include "draw/random_source.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <vector>

#include "draw/env.h"
#include "draw/io_error.h"

namespace frostle {
namespace {

// Turns seeds to and from text, fills a 128-bit one from the system's random source and puts seeds
// into generators. The length of the text alone decides the kind: 32 characters are read as hex,
// all else as a decimal number. RandomSource is state of the whole process that each seeding
// overwrites, whereas SearchRandom returns a separate generator and leaves it alone.
constexpr size_t kLongSeedDigits = 32;

// The value of the hex digit c, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Seed Seed::Number(uint32_t n) { return Seed(false, {n, 0, 0, 0}); }

Seed Seed::Long(const std::array<uint32_t, 4>& words) {
  return Seed(true, words);
}

std::optional<Seed> Seed::Parse(std::string_view text) {
  if (text.size() == kLongSeedDigits) {
    std::array<uint32_t, 4> words{};
    for (size_t i = 0; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return std::nullopt;
      // Eight digits fill one word, the first of them ending in its top four bits; the ninth digit
      // (i = 8) starts words[1].
      words[i / 8] = words[i / 8] << 4 | static_cast<uint32_t>(digit);
    }
    return Long(words);
  }
  uint32_t n = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, n);
  // from_chars skips no spaces and takes no sign here, a stop before end means trailing text, and
  // "4294967296" gives an out-of-range error.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return Number(n);
}

std::string Seed::ToString() const {
  if (!is_long_) return std::to_string(words_[0]);
  char text[kLongSeedDigits + 1];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words_[0], words_[1],
                words_[2], words_[3]);
  return text;
}

void SeedFromClock() {
  SeedRandomSource(static_cast<uint32_t>(std::time(nullptr)));
}

Seed SystemSeed() {
  std::array<uint32_t, 4> words;
  auto* const bytes = reinterpret_cast<unsigned char*>(words.data());
  size_t got = 0;
  while (got < sizeof words) {
    const ssize_t read =
        Env::Current().GetRandom(bytes + got, sizeof words - got, 0);
    // A short read moves got on, so the next call asks only for the rest; after EINTR the same
    // bytes are asked for again.
    if (read > 0) {
      got += static_cast<size_t>(read);
    } else if (read < 0 && errno != EINTR) {
      throw IoError("read", "the random source", errno);
    }
  }
  return Seed::Long(words);
}

void SeedRandomSource(uint32_t seed) { RandomSource().seed(seed); }

void SeedRandomSource(const Seed& seed) {
  if (!seed.is_long()) {
    SeedRandomSource(seed.words()[0]);
    return;
  }
  std::seed_seq sequence(seed.words().begin(), seed.words().end());
  RandomSource().seed(sequence);
}

Mt19937 SearchRandom(const Seed& seed) {
  std::vector<uint32_t> words(seed.words().begin(), seed.words().end());
  words.push_back(kSearchStreamTag);
  std::seed_seq sequence(words.begin(), words.end());
  return Mt19937(sequence);
}

}  // namespace frostle
