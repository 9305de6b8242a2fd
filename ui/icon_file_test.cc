// SPDX-License-Identifier: MIT
#include "ui/icon_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace frostle {
namespace {

using namespace std::string_literals;

// A directory of one 16 x 16, 4-bit entry of size bytes at offset.
std::string OneEntry(char size, char offset) {
  // The s suffix keeps the zero bytes that would otherwise end each literal. size and offset fill
  // the low byte of their 4-byte fields.
  return "\0\0\1\0\1\0"s + "\x10\x10\x10\0\1\0\4\0"s + size + "\0\0\0"s +
         offset + "\0\0\0"s;
}

// The image starts at 22, right behind the one-entry directory, so the file cut out equals the
// input byte for byte.
TEST(SplitIconFileTest, CutsEachImageIntoAOneImageFile) {
  const std::string file = OneEntry(3, 22) + "abc";
  const std::vector<IconImage> images = SplitIconFile(file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 16);
  EXPECT_EQ(images[0].bits_per_pixel, 4);
  EXPECT_EQ(images[0].as_icon_file, file);
}

// A count of 2 needs 38 bytes where 22 are given. The files ending in "abc" have 25 bytes: 4 bytes
// from 22 would end at 26, and offset 30 is past the end.
TEST(SplitIconFileTest, RefusesMalformedFilesNamingTheFault) {
  const struct {
    std::string file;
    std::string fault;
  } cases[] = {
      {"BM"s, "not an icon file"},
      {"\0\0\2\0\1\0"s + std::string(16, '\0'), "not an icon file"},
      {"\0\0\1\0\2\0"s + std::string(16, '\0'), "icon directory cut short"},
      {OneEntry(4, 22) + "abc", "icon image lies outside the file"},
      {OneEntry(1, 30) + "abc", "icon image lies outside the file"},
  };
  for (const auto& c : cases) {
    try {
      SplitIconFile(c.file);
      ADD_FAILURE() << "accepted: " << c.fault;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.fault);
    }
  }
}

}  // namespace
}  // namespace frostle
