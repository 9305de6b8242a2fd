// SPDX-License-Identifier: MIT
#include "slips/slip_layout.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace frostle {
namespace {

// Checks the geometry of SlipLayout on several papers, then how slips are shared out over pages.
// The first test compares three separately computed answers, the slips, the cut lines and the
// grid, so a change to one that leaves the others behind fails here. The second uses an A4 page of
// four slips to check page counts and the slips on full, partly filled and empty pages.
bool Inside(const Rect& inner, const Rect& outer) {
  // In points; absorbs floating-point rounding where edges coincide.
  constexpr double kSlack = 1e-6;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.right() <= outer.right() + kSlack &&
         inner.bottom() <= outer.bottom() + kSlack;
}

TEST(SlipLayoutTest, TilesEachPaperWithSlipsThatTheCutLinesPartExactly) {
  const struct {
    const char* paper;
    double width, height;
    // A4 across shows that the two directions are counted separately: 785.2 points of room hold
    // three widths of 240.9, while 538.6 hold one height of 340.2.
    int columns, rows;
  } cases[] = {
      {"a4", 595.276, 841.890, 2, 2},        {"letter", 612, 792, 2, 2},
      {"a5", 419.528, 595.276, 1, 1},        {"a3", 841.890, 1190.551, 3, 3},
      {"a4 across", 841.890, 595.276, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    const SlipLayout layout(c.width, c.height);
    // The expected columns and rows serve as indices and divisors below, so a mismatch ends the
    // test here.
    ASSERT_EQ(layout.columns(), c.columns);
    ASSERT_EQ(layout.rows(), c.rows);
    const Rect page{0, 0, c.width, c.height};
    const Rect grid = layout.Grid();
    EXPECT_TRUE(Inside(grid, page));
    // Every slip lies in the grid between neighbouring cut lines, 85 mm
    // wide and 120 mm high at least, and the slips fill the grid.
    const std::vector<double> across = layout.VerticalCuts();
    const std::vector<double> down = layout.HorizontalCuts();
    // Guards the lookups of the cut after a slip, which reach index c.columns here and c.rows in
    // down.
    ASSERT_EQ(across.size(), size_t(c.columns) + 1);
    ASSERT_EQ(down.size(), size_t(c.rows) + 1);
    double area = 0;
    for (int i = 0; i < layout.SlipsPerPage(); ++i) {
      const Rect slip = layout.Slip(i);
      SCOPED_TRACE(i);
      // Slips run row by row, so the remainder picks the column and the quotient the row.
      EXPECT_DOUBLE_EQ(slip.x, across[i % c.columns]);
      EXPECT_DOUBLE_EQ(slip.right(), across[i % c.columns + 1]);
      EXPECT_DOUBLE_EQ(slip.y, down[i / c.columns]);
      EXPECT_DOUBLE_EQ(slip.bottom(), down[i / c.columns + 1]);
      // Written out again because the limits in slip_layout.cc are private to that file.
      EXPECT_GE(slip.width, 85 * 72 / 25.4);
      EXPECT_GE(slip.height, 120 * 72 / 25.4);
      area += slip.width * slip.height;
      // Three panels of one size, front, message and flap, top to bottom.
      const Rect front = SlipLayout::Front(slip);
      const Rect message = SlipLayout::Message(slip);
      const Rect flap = SlipLayout::Flap(slip);
      EXPECT_DOUBLE_EQ(front.y, slip.y);
      EXPECT_DOUBLE_EQ(message.y, front.bottom());
      EXPECT_DOUBLE_EQ(flap.y, message.bottom());
      EXPECT_DOUBLE_EQ(flap.bottom(), slip.bottom());
      EXPECT_DOUBLE_EQ(front.height, message.height);
      EXPECT_DOUBLE_EQ(message.height, flap.height);
    }
    // The tolerance is relative, since the sum of areas runs to hundreds of thousands of square
    // points on the larger papers.
    EXPECT_NEAR(area, grid.width * grid.height, 1e-6 * area);
    EXPECT_DOUBLE_EQ(across.front(), grid.x);
    EXPECT_DOUBLE_EQ(across.back(), grid.right());
    EXPECT_DOUBLE_EQ(down.front(), grid.y);
    EXPECT_DOUBLE_EQ(down.back(), grid.bottom());
  }
}

TEST(SlipLayoutTest, PutsTheSlipsOnPagesInOrder) {
  const SlipLayout layout(595.276, 841.890);
  ASSERT_EQ(layout.SlipsPerPage(), 4);
  const struct {
    // Part of a page counts as a whole one: 5 slips give (5 + 3) / 4 = 2 pages, and 0 slips give 3
    // / 4 = 0.
    int64_t slips, pages;
  } counts[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {100'000, 25'000}};
  for (const auto& c : counts) {
    EXPECT_EQ(layout.PageCount(c.slips), c.pages) << c.slips << " slips";
  }
  std::vector<int> slips(10);
  std::iota(slips.begin(), slips.end(), 0);
  // SlipsOnPage deduces its type from a span of const, which it could not do from the vector
  // itself.
  const std::span<const int> all(slips);
  const struct {
    int64_t page;
    std::vector<int> slips;
  } pages[] = {{0, {0, 1, 2, 3}}, {1, {4, 5, 6, 7}}, {2, {8, 9}}, {3, {}}};
  for (const auto& c : pages) {
    // Page 2 starts at slip 8 and gets the 2 that are left of 10; page 3 would start at 12, past
    // the end, and is empty.
    const std::span<const int> on_page = layout.SlipsOnPage(all, c.page);
    // Copied into a vector because std::span has no operator==.
    EXPECT_EQ(std::vector<int>(on_page.begin(), on_page.end()), c.slips)
        << "page " << c.page;
  }
}

}  // namespace
}  // namespace frostle
