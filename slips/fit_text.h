// SPDX-License-Identifier: MIT
#ifndef FROSTLE_SLIPS_FIT_TEXT_H_
#define FROSTLE_SLIPS_FIT_TEXT_H_

#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <string_view>

#include "slips/slip_layout.h"

namespace frostle {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

// A GObject reference, dropped when this goes.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct FontFree {
  void operator()(PangoFontDescription* font) const {
    pango_font_description_free(font);
  }
};

// A Pango font description, freed when this goes.
using FontPtr = std::unique_ptr<PangoFontDescription, FontFree>;

// The font that description ("Sans Bold") names.
FontPtr Font(const char* description);

// A Pango context for text measured and drawn in points: 72 a inch, the
// metrics of the fonts' designs, unhinted, so that a layout takes the same
// room on any page, a PDF's or a printer's.
GObjectPtr<PangoContext> PrintContext();

// A layout of context for text centred and wrapped, at word boundaries
// where it can, else inside a word with a hyphen at the line's end.
GObjectPtr<PangoLayout> CentredLayout(PangoContext* context);

// bytes as UTF-8 for Pango: as they are when valid, else with each invalid
// sequence made U+FFFD.
std::string Utf8(std::string_view bytes);

// The box around a layout's ink and logical extents, in points from where
// it is drawn.
Rect ExtentsOf(PangoLayout* layout);

// Lays text (UTF-8) out in layout to fit width x height points: in font
// at max_size points when it fits; else on one line if that takes no more
// shrinking than to 70% of max_size; else wrapped and as large as fits, in
// half points. Never cuts text; only a text that does not fit at 1 point
// goes beyond the box.
void Fit(PangoLayout* layout, const std::string& text,
         PangoFontDescription* font, double max_size, double width,
         double height);

// Lays text (UTF-8) out in layout wrapped to width points, in font as
// large as lets it fit width x height, from max_size down to least points
// in half points. If it does not fit even at least points, it ends with an
// ellipsis where height ends. Whether all of text is shown.
bool FitWrapped(PangoLayout* layout, const std::string& text,
                PangoFontDescription* font, double max_size, double least,
                double width, double height);

// Draws layout onto cr in grey (0 black, 1 white), its extents centred in
// box.
void Show(cairo_t* cr, PangoLayout* layout, const Rect& box, double grey);

}  // namespace frostle

#endif  // FROSTLE_SLIPS_FIT_TEXT_H_
