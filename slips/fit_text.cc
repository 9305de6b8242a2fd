// SPDX-License-Identifier: MIT
#include "slips/fit_text.h"

#include <algorithm>
#include <cmath>

namespace frostle {
namespace {

// A text never gets smaller than this, in points, while it is made to fit.
constexpr double kSmallest = 1;

// Whether layout takes no more than width x height points.
bool Fits(PangoLayout* layout, double width, double height) {
  const Rect extents = ExtentsOf(layout);
  return extents.width <= width && extents.height <= height;
}

// Makes layout's font, from max_size (points) down to least, as large as
// lets its lines fit width x height; the size.
double Shrink(PangoLayout* layout, PangoFontDescription* font, double max_size,
              double least, double width, double height) {
  for (double size = max_size;;) {
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    if (Fits(layout, width, height) || size <= least) return size;
    const Rect extents = ExtentsOf(layout);
    // Wrapped text takes room as the square of its size.
    const double shrink = std::min(
        extents.height > height ? std::sqrt(height / extents.height) : 1.0,
        extents.width > width ? width / extents.width : 1.0);
    // In half points: each size takes a search of the fonts, which Pango
    // keeps for the sizes used again.
    size = std::max(least,
                    std::floor(2 * size * std::clamp(shrink, 0.3, 0.97)) / 2);
  }
}

}  // namespace

FontPtr Font(const char* description) {
  return FontPtr(pango_font_description_from_string(description));
}

Rect ExtentsOf(PangoLayout* layout) {
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  const int left = std::min(ink.x, logical.x);
  const int top = std::min(ink.y, logical.y);
  const int right = std::max(ink.x + ink.width, logical.x + logical.width);
  const int bottom = std::max(ink.y + ink.height, logical.y + logical.height);
  return {pango_units_to_double(left), pango_units_to_double(top),
          pango_units_to_double(right - left),
          pango_units_to_double(bottom - top)};
}

void Fit(PangoLayout* layout, const std::string& text,
         PangoFontDescription* font, double max_size, double width,
         double height) {
  constexpr double kOneLine = 0.7;
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  pango_layout_set_width(layout, -1);
  if (Shrink(layout, font, max_size, kSmallest, width, height) >=
      kOneLine * max_size) {
    return;
  }
  pango_layout_set_width(layout, pango_units_from_double(width));
  Shrink(layout, font, max_size, kSmallest, width, height);
}

bool FitWrapped(PangoLayout* layout, const std::string& text,
                PangoFontDescription* font, double max_size, double least,
                double width, double height) {
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  pango_layout_set_width(layout, pango_units_from_double(width));
  pango_layout_set_height(layout, -1);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  Shrink(layout, font, max_size, least, width, height);
  if (Fits(layout, width, height)) return true;
  pango_layout_set_height(layout, pango_units_from_double(height));
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  return false;
}

void Show(cairo_t* cr, PangoLayout* layout, const Rect& box, double grey) {
  const Rect extents = ExtentsOf(layout);
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_move_to(cr, box.x + (box.width - extents.width) / 2 - extents.x,
                box.y + (box.height - extents.height) / 2 - extents.y);
  pango_cairo_show_layout(cr, layout);
}

GObjectPtr<PangoContext> PrintContext() {
  GObjectPtr<PangoContext> context(
      pango_font_map_create_context(pango_cairo_font_map_get_default()));
  // The metrics of the fonts' designs, the same on paper and on screen.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context.get(), 72);
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  return context;
}

GObjectPtr<PangoLayout> CentredLayout(PangoContext* context) {
  GObjectPtr<PangoLayout> layout(pango_layout_new(context));
  pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  // Pango puts a hyphen where it breaks a word.
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  return layout;
}

std::string Utf8(std::string_view bytes) {
  const auto size = static_cast<gssize>(bytes.size());
  if (g_utf8_validate(bytes.data(), size, nullptr)) return std::string(bytes);
  gchar* valid = g_utf8_make_valid(bytes.data(), size);
  std::string text = valid;
  g_free(valid);
  return text;
}

}  // namespace frostle
