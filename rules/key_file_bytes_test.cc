// SPDX-License-Identifier: MIT
// Byte strings in the settings file's values: escaped as a person can
// read them, and back, whatever the bytes.
#include "rules/key_file_bytes.h"

#include <gtest/gtest.h>

namespace frostle {
namespace {

TEST(KeyFileBytesTest, EscapesWhatAKeyFileWouldLoseAndTakesItBack) {
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"M\xC3\xBCller", "M\xC3\xBCller"},
      {"Up to 20 EUR; 24 December", "Up to 20 EUR; 24 December"},
      {" two  spaces ", "\\stwo  spaces\\s"},
      {"a\\b\tc\nd\re", "a\\\\b\\tc\\nd\\re"},
      {"\x1B[31m\x7F", "\\x1B[31m\\x7F"},
      {"B\xE9rt", "B\\xE9rt"},
      {"\xC3", "\\xC3"},                           // UTF-8 cut short
      {"\xFF\xC3\xBC\xFF", "\\xFF\xC3\xBC\\xFF"},  // around a whole one
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapedValue(c.bytes), c.text);
    EXPECT_EQ(UnescapedValue(c.text), c.bytes);
  }
}

TEST(KeyFileBytesTest, RefusesAnEscapeItDoesNotKnow) {
  for (const char* text : {"\\", "a\\q", "\\x4", "\\xG0", "end\\x"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UnescapedValue(text), std::nullopt);
    EXPECT_EQ(UnescapedList(text), std::nullopt);
  }
}

TEST(KeyFileBytesTest, ListsKeepSemicolonsAndEmptyItems) {
  const std::vector<std::string> items{"a;b", "", " c", "B\xE9rt"};
  const std::string text = "a\\;b;;\\sc;B\\xE9rt;";
  EXPECT_EQ(EscapedList(items), text);
  EXPECT_EQ(UnescapedList(text), items);
  EXPECT_EQ(UnescapedList(""), std::vector<std::string>{});
  // As a person may write it, without the last ";".
  EXPECT_EQ(UnescapedList("x;y"), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace frostle
