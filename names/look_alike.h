// SPDX-License-Identifier: MIT
#ifndef FROSTLE_NAMES_LOOK_ALIKE_H_
#define FROSTLE_NAMES_LOOK_ALIKE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frostle {

// True when this build tells names apart by Unicode case folding,
// normalisation and character properties (ICU), not by ASCII alone.
bool LooksAlikeByUnicode();

// What names that look alike have in common: the name case-folded and
// normalised (NFKC_Casefold, which also drops invisible characters such as
// the zero-width space), every run of spaces one space, and no space or
// control character at either end. A name that is not UTF-8 is its own key; so
// is one that is not ASCII when the build lacks Unicode support.
std::string LookAlikeKey(std::string_view name);

// A well-mixed hash of a key.
uint64_t HashKey(std::string_view key);

// For the many names that are printable ASCII with single spaces inside:
// sets hash to HashKey(LookAlikeKey(name)) and returns true, without building
// the key; false for any other name. Reads up to 7 bytes past the name.
bool HashPlainName(const char* name, size_t size, uint64_t* hash);

}  // namespace frostle

#endif  // FROSTLE_NAMES_LOOK_ALIKE_H_
