// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_SLIP_PICTURE_H_
#define FROSTLE_TESTING_SLIP_PICTURE_H_

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "slips/slip_pages.h"

namespace frostle {

// Pixels a point in a SlipPicture: a dot of the slips' patterns is a pixel.
inline constexpr int kPictureScale = 2;

// A box of pixels, from left, top up to but without right, bottom.
struct Pixels {
  int left, top, right, bottom;
};

// The pixels of a SlipPicture that box (in points) takes.
Pixels PixelsOf(const Rect& box);

// A page of slips that SlipPrinter draws onto an image of white paper,
// kPictureScale pixels a point.
class SlipPicture {
 public:
  // The page of layout with slips and note.
  SlipPicture(const SlipLayout& layout, std::span<const SlipNames> slips,
              std::string_view note = "");

  int width() const { return width_; }
  int height() const { return height_; }

  // The pixel at x, y as 0xRRGGBB.
  uint32_t Rgb(int x, int y) const;

  // The share of a lamp's light that the paper lets through at x, y: 1
  // where it is blank, 0 where it is black.
  double Light(int x, int y) const;

  // Whether the pixel at x, y is of a colour rather than a grey.
  bool Colourful(int x, int y) const;

 private:
  struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const {
      cairo_surface_destroy(surface);
    }
  };

  int width_, height_;
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface_;
};

// Writes the page of layout with slips and note, as SlipPrinter draws it,
// to a PDF file at path; throws std::runtime_error when Cairo cannot.
void WriteSlipPdf(const std::string& path, const SlipLayout& layout,
                  std::span<const SlipNames> slips, std::string_view note);

}  // namespace frostle

#endif  // FROSTLE_TESTING_SLIP_PICTURE_H_
