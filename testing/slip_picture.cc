// SPDX-License-Identifier: MIT
#include "testing/slip_picture.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace frostle {

// Draws slips with SlipPrinter, onto an image whose pixels can be read or into a PDF file.
// PixelsOf takes a box in points to that image's pixels, rounding its edges rather than its size,
// so that boxes sharing an edge still share it: x 10.3 becomes 21.
Pixels PixelsOf(const Rect& box) {
  return {static_cast<int>(std::lround(box.x * kPictureScale)),
          static_cast<int>(std::lround(box.y * kPictureScale)),
          static_cast<int>(std::lround(box.right() * kPictureScale)),
          static_cast<int>(std::lround(box.bottom() * kPictureScale))};
}

SlipPicture::SlipPicture(const SlipLayout& layout,
                         std::span<const SlipNames> slips,
                         std::string_view note)
    : width_(static_cast<int>(std::ceil(layout.page_width() * kPictureScale))),
      height_(
          static_cast<int>(std::ceil(layout.page_height() * kPictureScale))),
      surface_(
          cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_)) {
  cairo_t* cr = cairo_create(surface_.get());
  // A new image surface is all zeros, which is black in RGB24, so the paper is painted first.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, kPictureScale, kPictureScale);
  SlipPrinter(layout, note).DrawPage(cr, slips);
  cairo_destroy(cr);
  // Cairo asks for a flush before the pixels are read directly, as Rgb does.
  cairo_surface_flush(surface_.get());
}

uint32_t SlipPicture::Rgb(int x, int y) const {
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  // The stride counts bytes, so the row is found before the cast to 32-bit pixels; the mask drops
  // the unused top byte.
  return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
}

double SlipPicture::Light(int x, int y) const {
  const uint32_t rgb = Rgb(x, y);
  // The mean of the three channels: 0x808080 gives 384 / 765, about 0.5.
  return ((rgb >> 16) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / (3 * 255.0);
}

bool SlipPicture::Colourful(int x, int y) const {
  const uint32_t rgb = Rgb(x, y);
  const int r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

void WriteSlipPdf(const std::string& path, const SlipLayout& layout,
                  std::span<const SlipNames> slips, std::string_view note) {
  cairo_surface_t* surface = cairo_pdf_surface_create(
      path.c_str(), layout.page_width(), layout.page_height());
  cairo_t* cr = cairo_create(surface);
  SlipPrinter(layout, note).DrawPage(cr, slips);
  cairo_destroy(cr);
  // Finishing writes out the rest of the file, so the status is read after it, and before the
  // surface is destroyed.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(path + ": " + cairo_status_to_string(status));
  }
}

}  // namespace frostle
