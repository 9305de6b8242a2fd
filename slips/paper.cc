// SPDX-License-Identifier: MIT
#include "slips/paper.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#if FROSTLE_HAVE_LIBPAPER
#include <paper.h>
#endif

namespace frostle {
namespace {

constexpr double kPointsPerMm = 72 / 25.4;

const Paper kA4{"a4", 210 * kPointsPerMm, 297 * kPointsPerMm};
const Paper kLetter{"letter", 612, 792};

#if FROSTLE_HAVE_LIBPAPER
// True once libpaper is ready to answer.
bool LibpaperReady() {
  static const bool ready = paperinit() == 0;
  return ready;
}
#endif

// The paper that libpaper knows by name, in any case.
std::optional<Paper> LibpaperNamed([[maybe_unused]] const std::string& name) {
#if FROSTLE_HAVE_LIBPAPER
  if (!LibpaperReady()) return std::nullopt;
  const struct paper* known = paperinfo(name.c_str());
  if (known == nullptr) return std::nullopt;
  return Paper{papername(known), paperpswidth(known), paperpsheight(known)};
#else
  return std::nullopt;
#endif
}

// The paper that libpaper's setting names, if it names one that libpaper
// knows.
std::optional<Paper> LibpaperPaper() {
#if FROSTLE_HAVE_LIBPAPER
  if (!LibpaperReady()) return std::nullopt;
  // Null when neither PAPERSIZE nor a setting file is there.
  const std::unique_ptr<char, decltype(&std::free)> name(systempapername(),
                                                         &std::free);
  if (!name || *name == '\0') return std::nullopt;
  return PaperNamed(name.get());
#else
  return std::nullopt;
#endif
}

// A value of the paper category of locale, a number of millimetres.
unsigned LocaleMm(nl_item item, locale_t locale) {
  // glibc hands these numbers over in the place of a string.
  union {
    const char* string;
    unsigned word;
  } value;
  value.string = nl_langinfo_l(item, locale);
  return value.word;
}

// The paper of the locale's LC_PAPER, as the environment sets it.
Paper LocalePaper() {
  locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return kA4;
  const unsigned width = LocaleMm(_NL_PAPER_WIDTH, locale);
  const unsigned height = LocaleMm(_NL_PAPER_HEIGHT, locale);
  freelocale(locale);
  if (width == 210 && height == 297) return kA4;
  if (width == 216 && height == 279) return kLetter;
  if (width == 0 || height == 0) return kA4;
  return {std::to_string(width) + "x" + std::to_string(height) + "mm",
          width * kPointsPerMm, height * kPointsPerMm};
}

}  // namespace

const std::string_view kPaperNames =
#if FROSTLE_HAVE_LIBPAPER
    "a4, letter or another paper that paperconf -a lists";
#else
    "a4 or letter";
#endif

std::optional<Paper> PaperNamed(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (lower == kA4.name) return kA4;
  if (lower == kLetter.name) return kLetter;
  // A name with a NUL in it would be cut short.
  if (lower.find('\0') != std::string::npos) return std::nullopt;
  return LibpaperNamed(lower);
}

Paper SystemPaper() {
  if (std::optional<Paper> paper = LibpaperPaper()) return *paper;
  return LocalePaper();
}

}  // namespace frostle
