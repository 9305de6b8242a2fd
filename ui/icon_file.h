// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_ICON_FILE_H_
#define FROSTLE_UI_ICON_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frostle {

// One image of an icon (.ico) file.
struct IconImage {
  int width;
  int height;
  int bits_per_pixel;
  // The image alone as a complete one-image icon file, for loaders that
  // read only one image of a file.
  std::string as_icon_file;

  // The image's bitmap: its colours and its transparency mask.
  std::string_view bitmap() const {
    return std::string_view(as_icon_file).substr(kOneImageDirectorySize);
  }

  // The size of the directory of a one-image icon file.
  static constexpr size_t kOneImageDirectorySize = 22;
};

// The images of an icon file, in directory order. Throws std::runtime_error
// naming the fault when the directory is malformed or an entry lies outside
// the file.
std::vector<IconImage> SplitIconFile(std::string_view icon_file);

}  // namespace frostle

#endif  // FROSTLE_UI_ICON_FILE_H_
