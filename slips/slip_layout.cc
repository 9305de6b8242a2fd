// SPDX-License-Identifier: MIT
#include "slips/slip_layout.h"

#include <cmath>

namespace frostle {
namespace {

// Divides a page into equal slips and gives their positions, panels and cut lines in points. The
// constructor settles the columns and rows once; the slips and the cuts are then both computed
// from Grid, which keeps them in step. All methods here leave the layout unchanged, so they can be
// called in any order.
constexpr double kMm = 72 / 25.4;
// Most printers leave this much of every edge blank.
constexpr double kMargin = 10 * kMm;
constexpr double kLeastWidth = 85 * kMm;
constexpr double kLeastHeight = 120 * kMm;

// How many of size fit into room, at least one.
int HowMany(double room, double size) {
  // A4 leaves 538.6 points between the margins, which holds 2.24 widths of 240.9, so 2 columns.
  // Room for less than one still gives 1, and that slip is then smaller than the least size.
  return std::max(1, static_cast<int>(std::floor(room / size)));
}

}  // namespace

SlipLayout::SlipLayout(double width, double height)
    : width_(width),
      height_(height),
      columns_(HowMany(width - 2 * kMargin, kLeastWidth)),
      rows_(HowMany(height - 2 * kMargin, kLeastHeight)) {}

Rect SlipLayout::Grid() const {
  return {kMargin, kMargin, width_ - 2 * kMargin, height_ - 2 * kMargin};
}

Rect SlipLayout::Slip(int index) const {
  const Rect grid = Grid();
  const double width = grid.width / columns_;
  const double height = grid.height / rows_;
  // Index 3 in two columns gives column 3 % 2 = 1 and row 3 / 2 = 1; the integer division must
  // come before the product with height.
  return {grid.x + index % columns_ * width, grid.y + index / columns_ * height,
          width, height};
}

Rect SlipLayout::Front(const Rect& slip) {
  return {slip.x, slip.y, slip.width, slip.height / 3};
}

Rect SlipLayout::Message(const Rect& slip) {
  return {slip.x, slip.y + slip.height / 3, slip.width, slip.height / 3};
}

Rect SlipLayout::Flap(const Rect& slip) {
  return {slip.x, slip.y + 2 * slip.height / 3, slip.width, slip.height / 3};
}

std::vector<double> SlipLayout::VerticalCuts() const {
  std::vector<double> cuts;
  const Rect grid = Grid();
  for (int column = 0; column <= columns_; ++column) {
    // One more cut than columns, as both outer edges are cut.
    cuts.push_back(grid.x + column * grid.width / columns_);
  }
  return cuts;
}

std::vector<double> SlipLayout::HorizontalCuts() const {
  std::vector<double> cuts;
  const Rect grid = Grid();
  for (int row = 0; row <= rows_; ++row) {
    cuts.push_back(grid.y + row * grid.height / rows_);
  }
  return cuts;
}

}  // namespace frostle
