// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_DRAW_COMMAND_H_
#define FROSTLE_ORGANISER_DRAW_COMMAND_H_

#include <string>
#include <string_view>

#include "organiser/party_draw.h"

namespace frostle {

// bytes as one word of a POSIX shell's command line, safe to paste: as
// they are when only letters, digits and %+,-./:=@_, else in single
// quotes, with control bytes (but tab and line feed) and bytes that are
// not UTF-8 as "$(printf '\ooo')".
std::string ShellQuoted(std::string_view bytes);

// The frostle-draw command that draws the party saved at names_path (with
// --party, so with all that SaveParty keeps beside it) as drawn was, its
// paths quoted so that any POSIX shell takes their bytes as they are.
std::string SameDrawCommand(const std::string& names_path,
                            const DrawnParty& drawn);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_DRAW_COMMAND_H_
