// SPDX-License-Identifier: MIT
#ifndef FROSTLE_NAMES_QUOTE_H_
#define FROSTLE_NAMES_QUOTE_H_

#include <string>
#include <string_view>

namespace frostle {

// text in double quotes, safe to show on a terminal: a quote and a
// backslash get a backslash, control bytes C-style escapes ("\n", "\t",
// "\033"), bytes that are not UTF-8 "\xff", and, when built with ICU,
// spaces other than U+0020 and invisible format characters "\u00a0" or
// "\U000e0001"; everything else is kept.
std::string Quoted(std::string_view text);

// The length of the well-formed UTF-8 character at the start of text,
// which is not empty; 0 when text starts with none, or with one of the
// control characters U+0080 to U+009F.
size_t Utf8Length(std::string_view text);

}  // namespace frostle

#endif  // FROSTLE_NAMES_QUOTE_H_
