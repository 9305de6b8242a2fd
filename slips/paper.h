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

// A4 (210 x 297 mm) or US letter (8.5 x 11 inches) by its name, "a4" or
// "letter" in any case; nullopt for any other name.
std::optional<Paper> PaperNamed(std::string_view name);

// The paper that this system's setting names: libpaper's (the environment's
// PAPERSIZE, else the file that PAPERCONF or /etc/papersize names) when it
// names a paper that libpaper knows, else the locale's (LC_PAPER). Reads
// the setting each time.
Paper SystemPaper();

}  // namespace frostle

#endif  // FROSTLE_SLIPS_PAPER_H_
