// SPDX-License-Identifier: MIT
#include "slips/paper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace frostle {
namespace {

// Runs PaperNamed over a table of names and compares name and size with what is expected, or
// expects nullopt for names that must not match. The table depends on the build: without libpaper,
// a5 is unknown too.
TEST(PaperNamedTest, TakesThePapersOfPaperconfInAnyCase) {
  const struct {
    // A std::string with an explicit length, so that the cases with a NUL inside keep the bytes
    // after it.
    std::string name;
    std::optional<Paper> paper;  // its name and size in points
  } cases[] = {
    {"a4", Paper{"a4", 595.276, 841.89}},
    {"A4", Paper{"a4", 595.276, 841.89}},
    {"letter", Paper{"letter", 612, 792}},
    {"Letter", Paper{"letter", 612, 792}},
    {"LETTER", Paper{"letter", 612, 792}},
#if FROSTLE_HAVE_LIBPAPER
    {"a5", Paper{"a5", 420, 595}},
    {"A5", Paper{"a5", 420, 595}},
    {"Legal", Paper{"legal", 612, 1008}},
    {"a3", Paper{"a3", 842, 1191}},
#else
    {"a5", std::nullopt},
#endif
    {"", std::nullopt},
    {"a4x", std::nullopt},
    {" a4", std::nullopt},
    {std::string("a4\0", 3), std::nullopt},
    {std::string("a5\0x", 4), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.name + "\"");
    const std::optional<Paper> paper = PaperNamed(c.name);
    // Ends the test on a mismatch, so that past the next line both optionals hold a paper.
    ASSERT_EQ(paper.has_value(), c.paper.has_value());
    if (!paper) continue;
    EXPECT_EQ(paper->name, c.paper->name);
    // libpaper rounds its papers to whole points.
    EXPECT_NEAR(paper->width, c.paper->width, 0.5);
    EXPECT_NEAR(paper->height, c.paper->height, 0.5);
  }
}

}  // namespace
}  // namespace frostle
