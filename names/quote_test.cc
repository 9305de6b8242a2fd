// SPDX-License-Identifier: MIT
#include "names/quote.h"

#include <gtest/gtest.h>

#include <string>

#include "names/look_alike.h"

namespace frostle {
namespace {

// Checks Quoted against a table of texts and their exact output: plain text, quotes and
// backslashes, control bytes, broken UTF-8, characters kept whole, and spaces and format
// characters that a reader could not see.
TEST(QuotedTest, ShowsEveryByteSafelyOnATerminal) {
  const struct {
    // A std::string, so that a text can hold a zero byte; that case passes its length, 4, itself.
    std::string text;
    std::string quoted;
    bool needs_unicode;
  } cases[] = {
      {"Anna Lee", "\"Anna Lee\"", false},
      {"", "\"\"", false},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\"", false},
      {"\x1B[2J\t\n\r\a\b\v\f", "\"\\033[2J\\t\\n\\r\\a\\b\\v\\f\"", false},
      {std::string("A\0B\x7F", 4), "\"A\\000B\\177\"", false},
      {"Ren\xE9 \xC3", "\"Ren\\xe9 \\xc3\"", false},
      {"\xC2\x85\xED\xA0\x80", "\"\\xc2\\x85\\xed\\xa0\\x80\"", false},
      {"J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x8E\x85",
       "\"J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x8E\x85\"", false},
      {"Anna\xC2\xA0", "\"Anna\\u00a0\"", true},
      {"An\xE2\x80\x8Bna\xE2\x80\x8D", "\"An\\u200bna\\u200d\"", true},
      {"\xC2\xAD\xE2\x80\xA8\xE3\x80\x80", "\"\\u00ad\\u2028\\u3000\"", true},
      {"\xEF\xBB\xBF\xF3\xA0\x80\x81", "\"\\ufeff\\U000e0001\"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    if (c.needs_unicode && !LooksAlikeByUnicode()) continue;
    EXPECT_EQ(Quoted(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace frostle
