// SPDX-License-Identifier: MIT
#ifndef FROSTLE_SLIPS_SANTA_PICTURE_H_
#define FROSTLE_SLIPS_SANTA_PICTURE_H_

#include <string_view>

namespace frostle {

// The window's picture of Santa Claus, the BMP file compiled in.
std::string_view SantaBmp();

}  // namespace frostle

#endif  // FROSTLE_SLIPS_SANTA_PICTURE_H_
