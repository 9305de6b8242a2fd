// SPDX-License-Identifier: MIT
#ifndef FROSTLE_SLIPS_PAPER_H_
#define FROSTLE_SLIPS_PAPER_H_

#include <optional>
#include <string>
#include <string_view>

namespace frostle {

// A sheet of paper: its name and its size in points (1/72 inch).
struct Paper {
  std::string name;
  double width;
  double height;
};

// The paper of a name in any case, as PAPERSIZE and paperconf take it:
// A4 (210 x 297 mm) as "a4", US letter (8.5 x 11 inches) as "letter", and
// every other paper that libpaper knows ("a5", "legal"...), under
// libpaper's name for it; nullopt for a name that none is known by.
std::optional<Paper> PaperNamed(std::string_view name);

// Which names PaperNamed takes, for a message: "a4, letter or ...".
extern const std::string_view kPaperNames;

// The paper that this system's setting names: libpaper's (the environment's
// PAPERSIZE, else the file that PAPERCONF or /etc/papersize names) when it
// names a paper that libpaper knows, else the locale's (LC_PAPER). Reads
// the setting each time.
Paper SystemPaper();

}  // namespace frostle

#endif  // FROSTLE_SLIPS_PAPER_H_
