// SPDX-License-Identifier: MIT
#include "ui/display_text.h"

#include <gtest/gtest.h>

namespace frostle {
namespace {

// Checks by a table of byte strings that valid UTF-8 comes back as it was and that invalid bytes
// are replaced one by one: FF FE gives two U+FFFD.
TEST(DisplayTextTest, KeepsUtf8AndReplacesWhatIsNot) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"", ""},
      {"/srv/party/names.txt", "/srv/party/names.txt"},
      {"/srv/f\xC3\xAAte", "/srv/f\xC3\xAAte"},
      {"/srv/f\xEAte", "/srv/f\xEF\xBF\xBDte"},
      {"Cannot read \"\xFF\xFE\": Is a directory",
       "Cannot read \"\xEF\xBF\xBD\xEF\xBF\xBD\": Is a directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayText(c.bytes), c.shown) << c.bytes;
  }
}

}  // namespace
}  // namespace frostle
