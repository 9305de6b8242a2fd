// SPDX-License-Identifier: MIT
#include "cli/slips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frostle {
namespace {

using namespace std::string_literals;

TEST(SlipFileNameTest, MakesAGiversNameSafeForAFileName) {
  const std::string long_name(300, 'x');
  const struct {
    std::string giver, suffix, file_name;
  } cases[] = {
      {"Anna", "", "Anna"},
      {"Anna Lee", "", "Anna Lee"},
      {"\xC3\x89mile", "", "\xC3\x89mile"},
      {"AC/DC", "", "AC_DC"},
      {"/", "", "_"},
      {"A\0B"s, "", "A_B"},
      {".", "", "_."},
      {"..", "", "_.."},
      {".hidden", "", "_.hidden"},
      {"-rf", "", "_-rf"},
      {"Anna", " (2)", "Anna (2)"},
      {long_name, "", std::string(255, 'x')},
      {long_name, " (12)", std::string(250, 'x') + " (12)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlipFileName(c.giver, c.suffix), c.file_name) << c.giver;
  }
}

TEST(SlipFileNamesTest, TellsApartGiversWhoseFileNamesWouldBeAlike) {
  SenderList senders;
  for (const char* name :
       {"Anna", "Bert", "Anna", "a/b", "a_b", "Anna (2)", "Anna"}) {
    senders.Append(name);
  }
  EXPECT_EQ(SlipFileNames(senders),
            (std::vector<std::string>{"Anna", "Bert", "Anna (2)", "a_b",
                                      "a_b (2)", "Anna (2) (2)", "Anna (3)"}));
}

}  // namespace
}  // namespace frostle
