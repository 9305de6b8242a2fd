// SPDX-License-Identifier: MIT
#include "slips/fit_text.h"

#include <gtest/gtest.h>

#include <string>

namespace frostle {
namespace {

TEST(FitTest, MakesATextAsLargeAsFitsItsBoxWithoutCuttingIt) {
  std::string words, word;
  while (words.size() < 200) words += "Maximiliane von Hohenberg ";
  while (word.size() < 200) word += "Wolfeschlegelstein";
  words.resize(200);
  word.resize(200);
  // Boxes of 150 x 60 points, for text of at most 26 points.
  const struct {
    const char* what;
    std::string text;
    bool largest;  // at 26 points
    bool one_line;
  } cases[] = {
      {"short", "Anna", true, true},
      {"a little too wide", "Wellington", false, true},
      {"two words", "Christopher Alexander", false, false},
      {"200 characters", words, false, false},
      {"one word of 200 characters", word, false, false},
      {"Chinese", "\u5c71\u7530\u592a\u90ce\u5c71\u7530\u592a\u90ce", false,
       true},
      {"not UTF-8", Utf8("Bad\xff"), true, true},
  };
  const GObjectPtr<PangoContext> context = PrintContext();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GObjectPtr<PangoLayout> layout = CentredLayout(context.get());
    const FontPtr font = Font("Sans Bold");
    Fit(layout.get(), c.text, font.get(), 26, 150, 60);
    const Rect extents = ExtentsOf(layout.get());
    EXPECT_LE(extents.width, 150);
    EXPECT_LE(extents.height, 60);
    EXPECT_EQ(pango_layout_get_text(layout.get()), c.text);
    EXPECT_FALSE(pango_layout_is_ellipsized(layout.get()));
    const double size = pango_font_description_get_size(
                            pango_layout_get_font_description(layout.get())) /
                        double{PANGO_SCALE};
    EXPECT_EQ(size == 26, c.largest) << size << " points";
    EXPECT_GE(size, 4) << "smaller than it need be";
    EXPECT_EQ(pango_layout_get_line_count(layout.get()) == 1, c.one_line);
  }
}

TEST(Utf8Test, MakesEachSequenceThatIsNotUtf8AReplacementCharacter) {
  EXPECT_EQ(Utf8("\u00c9mile \u5c71"), "\u00c9mile \u5c71");
  EXPECT_EQ(Utf8("Bad\xff\xfe"
                 "Byte"),
            "Bad\ufffd\ufffdByte");
  EXPECT_EQ(Utf8("cut \xc3"), "cut \ufffd");
}

}  // namespace
}  // namespace frostle
