// SPDX-License-Identifier: MIT
#include "slips/fit_text.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <string>

namespace frostle {
namespace {

// Checks text fitting on real Pango layouts: Fit, FitWrapped and the repair of bytes in Utf8. In
// the layout tests a context from PrintContext, a CentredLayout and a Font go into the fitting
// call, and the outcome is then read back from the layout itself as extents, line count and font
// size. Where a size depends on the font's metrics, the tests check bounds instead of a number.
TEST(FitTest, MakesATextAsLargeAsFitsItsBoxWithoutCuttingIt) {
  std::string words, word;
  while (words.size() < 200) words += "Maximiliane von Hohenberg ";
  while (word.size() < 200) word += "Wolfeschlegelstein";
  // Eight repeats make 208 bytes, cut here to 200. The text is ASCII, so the cut splits no
  // character.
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
    // A new layout for each case, so no text or size carries over from the one before.
    const GObjectPtr<PangoLayout> layout = CentredLayout(context.get());
    const FontPtr font = Font("Sans Bold");
    Fit(layout.get(), c.text, font.get(), 26, 150, 60);
    const Rect extents = ExtentsOf(layout.get());
    EXPECT_LE(extents.width, 150);
    EXPECT_LE(extents.height, 60);
    EXPECT_EQ(pango_layout_get_text(layout.get()), c.text);
    // Pango keeps the full text in a layout even when it draws an ellipsis, so comparing the text
    // cannot show a cut by itself.
    EXPECT_FALSE(pango_layout_is_ellipsized(layout.get()));
    // Pango stores sizes in units of 1/PANGO_SCALE point, 26 points as 26624. Dividing by a double
    // keeps fractions.
    const double size = pango_font_description_get_size(
                            pango_layout_get_font_description(layout.get())) /
                        double{PANGO_SCALE};
    EXPECT_EQ(size == 26, c.largest) << size << " points";
    EXPECT_GE(size, 4) << "smaller than it need be";
    EXPECT_EQ(pango_layout_get_line_count(layout.get()) == 1, c.one_line);
  }
}

// Whether the last glyph of line is a hyphen, U+2010 or U+002D.
bool EndsWithHyphen(PangoLayoutLine* line) {
  const GSList* last = g_slist_last(line->runs);
  if (last == nullptr) return false;
  const auto* run = static_cast<const PangoGlyphItem*>(last->data);
  const PangoGlyphString* glyphs = run->glyphs;
  // The run's own font, as glyph numbers mean nothing outside their font. Pango owns the result,
  // so it is not released here.
  hb_font_t* font = pango_font_get_hb_font(run->item->analysis.font);
  const PangoGlyph glyph = glyphs->glyphs[glyphs->num_glyphs - 1].glyph;
  for (hb_codepoint_t hyphen : {0x2010u, 0x2Du}) {
    hb_codepoint_t its = 0;
    // The lookup fails for a character that the font lacks, so its glyph 0 is never taken for a
    // match.
    if (hb_font_get_nominal_glyph(font, hyphen, &its) && its == glyph) {
      return true;
    }
  }
  return false;
}

TEST(FitTest, BreaksAWordTooLongForALineWithAHyphen) {
  const std::string word = "Wolfeschlegelsteinhausen";
  const GObjectPtr<PangoContext> context = PrintContext();
  const GObjectPtr<PangoLayout> layout = CentredLayout(context.get());
  const FontPtr font = Font("Sans Bold");
  Fit(layout.get(), word, font.get(), 26, 150, 60);
  // Must stop the test on failure, as both lines are fetched by index next.
  ASSERT_EQ(pango_layout_get_line_count(layout.get()), 2);
  PangoLayoutLine* first = pango_layout_get_line_readonly(layout.get(), 0);
  PangoLayoutLine* second = pango_layout_get_line_readonly(layout.get(), 1);
  // The word is broken, not cut: its two parts make it whole.
  EXPECT_GT(first->length, 0);
  // Lengths count bytes of the text, 24 in all. The hyphen at the break is drawn but not part of
  // the text.
  EXPECT_EQ(first->length + second->length, static_cast<int>(word.size()));
  EXPECT_TRUE(EndsWithHyphen(first));
  EXPECT_FALSE(EndsWithHyphen(second));
}

TEST(FitWrappedTest, ShrinksToTheLeastSizeThenEndsInAnEllipsis) {
  // Grows from 11 bytes by 33 a turn to 209; the last case joins four of these into 836.
  std::string wishes = "a red scarf";
  while (wishes.size() < 200) wishes += ", a book of poems, dark chocolate";
  const struct {
    const char* what;
    std::string text;
    bool whole;
    double size;  // points, or 0 for smaller than the largest
  } cases[] = {
      {"few", "socks", true, 11},
      {"many", wishes, true, 0},
      {"too many", wishes + wishes + wishes + wishes, false, 5},
  };
  const GObjectPtr<PangoContext> context = PrintContext();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GObjectPtr<PangoLayout> layout = CentredLayout(context.get());
    const FontPtr font = Font("Sans");
    EXPECT_EQ(FitWrapped(layout.get(), c.text, font.get(), 11, 5, 200, 45),
              c.whole);
    const Rect extents = ExtentsOf(layout.get());
    EXPECT_LE(extents.width, 200);
    EXPECT_LE(extents.height, 45);
    EXPECT_EQ(pango_layout_is_ellipsized(layout.get()), !c.whole);
    const double size = pango_font_description_get_size(
                            pango_layout_get_font_description(layout.get())) /
                        double{PANGO_SCALE};
    // Where the shrinking stops between the limits depends on the font, so the middle case checks
    // only that it lies strictly between 5 and 11.
    if (c.size > 0) {
      EXPECT_EQ(size, c.size);
    } else {
      EXPECT_LT(size, 11);
      EXPECT_GT(size, 5);
    }
  }
}

TEST(Utf8Test, MakesEachSequenceThatIsNotUtf8AReplacementCharacter) {
  EXPECT_EQ(Utf8("\u00c9mile \u5c71"), "\u00c9mile \u5c71");
  // The literal is split because B is a hex digit and would otherwise be read as part of \xfe.
  EXPECT_EQ(Utf8("Bad\xff\xfe"
                 "Byte"),
            "Bad\ufffd\ufffdByte");
  // 0xC3 opens a two-byte sequence that the end of the text leaves incomplete.
  EXPECT_EQ(Utf8("cut \xc3"), "cut \ufffd");
}

}  // namespace
}  // namespace frostle
