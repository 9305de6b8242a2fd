// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_BYTE_SCAN_H_
#define FROSTLE_DRAW_BYTE_SCAN_H_

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frostle {

// The eight bytes at bytes as one word, the first byte lowest, whatever the
// machine's byte order: the same bytes give the same word everywhere.
constexpr uint64_t LoadLittleEndian(const char* bytes) {
  if (std::is_constant_evaluated()) {
    uint64_t word = 0;
    for (int k = 7; k >= 0; --k) word = word << 8 | uint8_t(bytes[k]);
    return word;
  }
  uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// Bit k is set when byte k of the 16 at p is one of a or b.
inline unsigned Match16(const char* p, char a, char b) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(b)));
  return static_cast<unsigned>(_mm_movemask_epi8(found));
#else
  unsigned found = 0;
  for (int k = 0; k < 16; ++k) found |= unsigned{p[k] == a || p[k] == b} << k;
  return found;
#endif
}

// Bit k is set when byte k of the 64 at p is one of a or b. Scanning 64
// bytes at a time leaves few chunks without a line end among names, so
// that the loop over them is easy to predict.
inline uint64_t Match64(const char* p, char a, char b) {
  return uint64_t{Match16(p, a, b)} | uint64_t{Match16(p + 16, a, b)} << 16 |
         uint64_t{Match16(p + 32, a, b)} << 32 |
         uint64_t{Match16(p + 48, a, b)} << 48;
}

}  // namespace frostle

#endif  // FROSTLE_DRAW_BYTE_SCAN_H_
