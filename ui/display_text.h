// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_DISPLAY_TEXT_H_
#define FROSTLE_UI_DISPLAY_TEXT_H_

#include <string>
#include <string_view>

namespace frostle {

// bytes as valid UTF-8 for GTK to show: unchanged when they are valid, else
// with every invalid sequence replaced by U+FFFD. For display only; the
// bytes themselves stay what files and paths use.
std::string DisplayText(std::string_view bytes);

}  // namespace frostle

#endif  // FROSTLE_UI_DISPLAY_TEXT_H_
