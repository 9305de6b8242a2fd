// SPDX-License-Identifier: MIT
#ifndef FROSTLE_SLIPS_SLIP_LAYOUT_H_
#define FROSTLE_SLIPS_SLIP_LAYOUT_H_

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace frostle {

// A rectangle on a page, in points from the page's top-left corner.
struct Rect {
  double x, y, width, height;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

// Where printed slips lie on a page: a grid of equal slips inside a margin,
// cut apart along the grid's lines. Each slip is three panels, top to
// bottom, folded apart along two lines: the front, which shows outside
// when folded; the message; and the flap, which folds up over the message
// before both fold back behind the front.
class SlipLayout {
 public:
  // Nothing but the fold lines is drawn nearer a cut line than this.
  static constexpr double kPadding = 4 * 72 / 25.4;

  // The layout for pages of width x height points: as many slips as fit
  // of at least 85 x 120 mm, and never fewer than one.
  SlipLayout(double width, double height);

  double page_width() const { return width_; }
  double page_height() const { return height_; }

  // The slips on a full page, in columns() x rows().
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int SlipsPerPage() const { return columns_ * rows_; }

  // The pages that count slips fill.
  int64_t PageCount(int64_t slips) const {
    return (slips + SlipsPerPage() - 1) / SlipsPerPage();
  }

  // Where the slip at index (0 to SlipsPerPage() - 1, row by row) lies.
  Rect Slip(int index) const;

  // The whole grid of slips; the cut lines run along its edges and
  // between its slips.
  Rect Grid() const;

  // The panels of a slip, each as wide as the slip.
  static Rect Front(const Rect& slip);
  static Rect Message(const Rect& slip);
  static Rect Flap(const Rect& slip);

  // Where the vertical cut lines run (each x) and the horizontal ones (each
  // y), each across the whole grid.
  std::vector<double> VerticalCuts() const;
  std::vector<double> HorizontalCuts() const;

  // The slips of page (from 0) out of all the slips, in order.
  template <typename T>
  std::span<const T> SlipsOnPage(std::span<const T> all, int64_t page) const {
    const size_t first = static_cast<size_t>(page) * SlipsPerPage();
    if (first >= all.size()) return {};
    return all.subspan(first,
                       std::min<size_t>(SlipsPerPage(), all.size() - first));
  }

 private:
  double width_;
  double height_;
  int columns_;
  int rows_;
};

}  // namespace frostle

#endif  // FROSTLE_SLIPS_SLIP_LAYOUT_H_
