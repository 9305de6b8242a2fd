// SPDX-License-Identifier: MIT
#include "names/look_alike.h"

#include <cstring>

#include "draw/byte_scan.h"

#if FROSTLE_HAVE_ICU
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#endif

namespace frostle {
namespace {

enum class Kind { kOther, kSpace, kControl };

// Builds a key from a name's characters, in order: makes each run of
// spaces one space and keeps no space or control character at either end.
class KeyBuilder {
 public:
  void Add(Kind kind, std::string_view character) {
    switch (kind) {
      case Kind::kSpace:
        if (!key_.empty() && !pending_.ends_with(' ')) pending_ += ' ';
        return;
      case Kind::kControl:
        if (!key_.empty()) pending_ += character;
        return;
      case Kind::kOther:
        key_ += pending_;
        pending_.clear();
        key_ += character;
        return;
    }
  }

  std::string Take() { return std::move(key_); }

 private:
  std::string key_;
  std::string pending_;  // spaces and controls that may yet be inside
};

std::string AsciiKey(std::string_view name) {
  KeyBuilder key;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
      key.Add(Kind::kSpace, " ");
    } else if (c < 0x20 || c == 0x7F) {
      key.Add(Kind::kControl, std::string_view(&c, 1));
    } else {
      const char folded = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
      key.Add(Kind::kOther, std::string_view(&folded, 1));
    }
  }
  return key.Take();
}

#if FROSTLE_HAVE_ICU
Kind KindOf(UChar32 c) {
  if (c == '\t' || c == '\v' || c == '\f') return Kind::kSpace;
  switch (u_charType(c)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return Kind::kSpace;
    case U_CONTROL_CHAR:
      return Kind::kControl;
    default:
      return Kind::kOther;
  }
}

// NFKC_Casefold of name in UTF-16, or false when name is not UTF-8. It
// folds case and compatibility forms (a no-break space is a space) and
// drops the characters that show nothing: zero-width space and joiners,
// soft hyphen, byte-order mark.
bool Folded(std::string_view name, std::u16string& folded) {
  if (name.size() > INT32_MAX / 4) return false;
  UErrorCode error = U_ZERO_ERROR;
  std::u16string utf16(name.size(), u'\0');
  int32_t length = 0;
  u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &length,
                name.data(), static_cast<int32_t>(name.size()), &error);
  if (U_FAILURE(error)) return false;
  const UNormalizer2* nfkc_cf = unorm2_getNFKCCasefoldInstance(&error);
  folded.resize(utf16.size() + 16);
  for (;;) {
    const int32_t size =
        unorm2_normalize(nfkc_cf, utf16.data(), length, folded.data(),
                         static_cast<int32_t>(folded.size()), &error);
    if (error != U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(size);
      return U_SUCCESS(error);
    }
    error = U_ZERO_ERROR;
    folded.resize(size);
  }
}

std::string UnicodeKey(std::string_view name) {
  std::u16string folded;
  if (!Folded(name, folded)) return std::string(name);
  KeyBuilder key;
  for (int32_t i = 0, size = static_cast<int32_t>(folded.size()); i < size;) {
    UChar32 c;
    U16_NEXT(folded.data(), i, size, c);
    char utf8[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(utf8, length, c);
    key.Add(KindOf(c), std::string_view(utf8, length));
  }
  return key.Take();
}
#endif

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHigh = 0x8080808080808080;

constexpr uint64_t Bytes(uint8_t byte) { return kOnes * byte; }

// The high bit of each byte of x that is zero, and no other bit.
uint64_t ZeroBytes(uint64_t x) {
  return ~(((x & ~kHigh) + ~kHigh) | x | ~kHigh);
}

uint64_t Mix(uint64_t hash, uint64_t word) {
  return ((hash << 23 | hash >> 41) ^ word) * 0x9E3779B97F4A7C15;
}

uint64_t Finish(uint64_t hash, size_t size) {
  hash = (hash ^ size) * 0xBF58476D1CE4E5B9;
  return hash ^ hash >> 31;
}

// The little-endian word of the 1 to 8 bytes at bytes, zero-padded.
uint64_t Word(const char* bytes, size_t size) {
  uint64_t word = LoadLittleEndian(bytes);
  if (size < 8) word &= (uint64_t{1} << (8 * size)) - 1;
  return word;
}

}  // namespace

bool LooksAlikeByUnicode() { return FROSTLE_HAVE_ICU; }

std::string LookAlikeKey(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) {
#if FROSTLE_HAVE_ICU
      return UnicodeKey(name);
#else
      return std::string(name);
#endif
    }
  }
  return AsciiKey(name);
}

uint64_t HashKey(std::string_view key) {
  char last[8] = {};
  uint64_t hash = 0;
  size_t at = 0;
  for (; at + 8 <= key.size(); at += 8) hash = Mix(hash, Word(&key[at], 8));
  if (at < key.size()) {
    std::memcpy(last, &key[at], key.size() - at);
    hash = Mix(hash, Word(last, key.size() - at));
  }
  return Finish(hash, key.size());
}

// Eight bytes at a time (the words read little-endian on every machine): a name
// of bytes 0x20 to 0x7E without two spaces in a row or a space at either end is
// its own key once its capitals are made small.
bool HashPlainName(const char* name, size_t size, uint64_t* hash) {
  if (size == 0 || name[0] == ' ' || name[size - 1] == ' ') return false;
  uint64_t h = 0, space_before = 0;
  for (size_t at = 0; at < size; at += 8) {
    const size_t count = size - at < 8 ? size - at : 8;
    const uint64_t valid =
        count == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
    const uint64_t word = (Word(name + at, 8) & valid) | (Bytes('a') & ~valid);
    const uint64_t below_space = ~(word + Bytes(0x80 - 0x20)) & kHigh;
    const uint64_t odd =
        (word & kHigh) | below_space | ZeroBytes(word ^ Bytes(0x7F));
    const uint64_t spaces = ZeroBytes(word ^ Bytes(' '));
    if (odd != 0 || (spaces & (spaces << 8 | space_before)) != 0) return false;
    space_before = spaces >> 56;
    const uint64_t capitals =
        (word + Bytes(0x80 - 'A')) & ~(word + Bytes(0x80 - 'Z' - 1)) & kHigh;
    h = Mix(h, (word | capitals >> 2) & valid);
  }
  *hash = Finish(h, size);
  return true;
}

}  // namespace frostle
