// SPDX-License-Identifier: MIT
#include "ui/icon_file.h"

#include <stdexcept>

#include "slips/dib.h"

namespace frostle {
namespace {

// Cuts an icon file into its images, each wrapped again as an icon file of its own. SplitIconFile
// checks the header, the directory's length and each entry's range before it reads what they
// cover.
constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;

// Lowest byte first: 22 in 4 bytes gives 16 00 00 00 in hex. size may be at most 4, the width of
// value.
std::string LittleEndian(uint32_t value, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

}  // namespace

std::vector<IconImage> SplitIconFile(std::string_view icon_file) {
  if (icon_file.size() < kDirectorySize ||
      ReadLittleEndian(icon_file, 0, 2) != 0 ||
      ReadLittleEndian(icon_file, 2, 2) != 1) {
    throw std::runtime_error("not an icon file");
  }
  const size_t count = ReadLittleEndian(icon_file, 4, 2);
  if (icon_file.size() < kDirectorySize + count * kEntrySize) {
    throw std::runtime_error("icon directory cut short");
  }
  std::vector<IconImage> images;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kDirectorySize + i * kEntrySize;
    const size_t size = ReadLittleEndian(icon_file, entry + 8, 4);
    const size_t offset = ReadLittleEndian(icon_file, entry + 12, 4);
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (offset > icon_file.size() || size > icon_file.size() - offset) {
      throw std::runtime_error("icon image lies outside the file");
    }
    const auto side = [&](size_t at) {
      const uint32_t value = ReadLittleEndian(icon_file, entry + at, 1);
      // A side is stored in one byte, where 0 stands for 256.
      return value == 0 ? 256 : static_cast<int>(value);
    };
    std::string single =
        LittleEndian(0, 2) + LittleEndian(1, 2) + LittleEndian(1, 2);
    // The entry's first 12 bytes hold for the copy too; its offset becomes 22, right after the
    // directory of 6 + 16 bytes.
    single += icon_file.substr(entry, 12);
    single += LittleEndian(IconImage::kOneImageDirectorySize, 4);
    single += icon_file.substr(offset, size);
    images.push_back(
        {side(0), side(1),
         static_cast<int>(ReadLittleEndian(icon_file, entry + 6, 2)),
         std::move(single)});
  }
  return images;
}

}  // namespace frostle
