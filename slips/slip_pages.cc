// SPDX-License-Identifier: MIT
#include "slips/slip_pages.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <random>
#include <string>

#include "slips/dib.h"
#include "slips/fit_text.h"
#include "slips/santa_picture.h"

namespace frostle {
namespace {

constexpr double kMm = 72 / 25.4;
constexpr double kPadding = SlipLayout::kPadding;
// Text keeps this far from a fold line, and the name from Santa.
constexpr double kFoldGap = 2.5 * kMm;
constexpr double kGap = 3 * kMm;
// The patterns keep this far from a fold line, which shows on white paper.
constexpr double kClear = 2;
// The size in points of one dot of the grey patterns.
constexpr double kDot = 0.5;

struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
  }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

struct PatternDestroy {
  void operator()(cairo_pattern_t* pattern) const {
    cairo_pattern_destroy(pattern);
  }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDestroy>;

// An opaque picture of width x height pixels whose pixel at x, y is
// colour(x, y) as 0xRRGGBB. Throws std::bad_alloc when Cairo cannot make
// it.
template <typename Colour>
SurfacePtr Picture(int width, int height, Colour colour) {
  SurfacePtr picture(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::bad_alloc();
  }
  unsigned char* data = cairo_image_surface_get_data(picture.get());
  const int stride = cairo_image_surface_get_stride(picture.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) row[x] = colour(x, y);
  }
  cairo_surface_mark_dirty(picture.get());
  return picture;
}

SurfacePtr SantaPicture() {
  const Bitmap santa = DecodeBmpFile(SantaBmp());
  return Picture(santa.width, santa.height, [&](int x, int y) {
    const uint8_t* pixel = &santa.pixels[3 * (size_t{1} * y * santa.width + x)];
    return uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
  });
}

// A repeating pattern of grey dots, each from darkest to lightest, the same
// on every run.
PatternPtr GreyPattern(int darkest, int lightest) {
  constexpr int kSide = 96;
  std::minstd_rand noise(kSide);
  const SurfacePtr tile = Picture(kSide, kSide, [&](int, int) {
    const uint32_t grey = darkest + noise() % (lightest - darkest + 1);
    return grey << 16 | grey << 8 | grey;
  });
  PatternPtr pattern(cairo_pattern_create_for_surface(tile.get()));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  cairo_matrix_t scale;
  cairo_matrix_init_scale(&scale, 1 / kDot, 1 / kDot);
  cairo_pattern_set_matrix(pattern.get(), &scale);
  return pattern;
}

// Fills the place(slip) of each of the first slips of layout with
// pattern, at once: a PDF then holds the pattern once for the page.
template <typename Place>
void FillAll(cairo_t* cr, const SlipLayout& layout, size_t slips,
             cairo_pattern_t* pattern, Place place) {
  for (size_t i = 0; i < slips; ++i) {
    const Rect box = place(layout.Slip(static_cast<int>(i)));
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  }
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
}

// Where the things on a slip's front go.
struct FrontPlaces {
  Rect santa, name, open_in_private;
};

FrontPlaces PlacesOnFront(const Rect& front, cairo_surface_t* santa) {
  const Rect inner{front.x + kPadding, front.y + kPadding,
                   front.width - 2 * kPadding,
                   front.height - kPadding - kFoldGap};
  const double santa_width = inner.height *
                             cairo_image_surface_get_width(santa) /
                             cairo_image_surface_get_height(santa);
  const double x = inner.x + santa_width + kGap;
  constexpr double kLine = 14;
  return {{inner.x, inner.y, santa_width, inner.height},
          {x, inner.y, inner.right() - x, inner.height - kLine - kGap},
          {x, inner.bottom() - kLine, inner.right() - x, kLine}};
}

// Where the things on a slip's message go.
struct MessagePlaces {
  Rect pattern, heading, name, wishes, note;
};

MessagePlaces PlacesOnMessage(const Rect& message, bool with_note,
                              bool with_wishes) {
  const Rect inner{message.x + kPadding + kGap, message.y + kFoldGap,
                   message.width - 2 * (kPadding + kGap),
                   message.height - 2 * kFoldGap};
  constexpr double kLine = 14;
  // Of the room below the heading, the name's share when wishes follow.
  constexpr double kNameShare = 0.4;
  const double note = with_note ? 2 * kLine : 0;
  const double room = inner.height - kLine - note;
  const double name = with_wishes ? kNameShare * room : room;
  return {{message.x + kPadding, message.y + kClear,
           message.width - 2 * kPadding, message.height - 2 * kClear},
          {inner.x, inner.y, inner.width, kLine},
          {inner.x, inner.y + kLine, inner.width, name},
          {inner.x, inner.y + kLine + name, inner.width, room - name},
          {inner.x, inner.bottom() - note, inner.width, note}};
}

// Where the dark pattern of a slip's flap goes.
Rect PlaceOfFlap(const Rect& flap) {
  return {flap.x + kPadding, flap.y + kClear, flap.width - 2 * kPadding,
          flap.height - kPadding - kClear};
}

// Where the words on cutting and folding go: in the margin below the grid.
Rect PlaceOfLegend(const SlipLayout& layout) {
  const Rect grid = layout.Grid();
  const double below = layout.page_height() - grid.bottom();
  return {grid.x, grid.bottom() + below / 4, grid.width, below / 2};
}

}  // namespace

struct SlipPrinter::Tools {
  GObjectPtr<PangoContext> context = PrintContext();
  FontPtr name_font = Font("Sans Bold");
  FontPtr text_font = Font("Sans");
  FontPtr italic_font = Font("Sans Italic");
  GObjectPtr<PangoLayout> giver = CentredLayout(context.get());
  GObjectPtr<PangoLayout> receiver = CentredLayout(context.get());
  GObjectPtr<PangoLayout> heading = CentredLayout(context.get());
  GObjectPtr<PangoLayout> open_in_private = CentredLayout(context.get());
  GObjectPtr<PangoLayout> wishes = CentredLayout(context.get());
  GObjectPtr<PangoLayout> note = CentredLayout(context.get());
  GObjectPtr<PangoLayout> legend = CentredLayout(context.get());
  SurfacePtr santa = SantaPicture();
  // Under the message: light, for the words on it to read well.
  PatternPtr light = GreyPattern(185, 235);
  // The flap: black to 8 of 255, letting through under 2% of a lamp's
  // light. Black glyphs let none through, so once the paper scatters the
  // light they show as dark as what the flap lets through around them: a
  // flap of any grain must be this dark to hide them from the eye.
  PatternPtr dark = GreyPattern(0, 8);
  bool with_note = false;
};

SlipPrinter::SlipPrinter(const SlipLayout& layout, std::string_view note)
    : layout_(layout), tools_(std::make_unique<Tools>()) {
  // Every slip is of one size: the words that every slip shows fit once.
  Tools& t = *tools_;
  t.with_note = !note.empty();
  const Rect slip = layout_.Slip(0);
  const FrontPlaces front =
      PlacesOnFront(SlipLayout::Front(slip), t.santa.get());
  const MessagePlaces message =
      PlacesOnMessage(SlipLayout::Message(slip), t.with_note, false);
  const Rect legend = PlaceOfLegend(layout_);
  Fit(t.open_in_private.get(), "Open in private", t.italic_font.get(), 10,
      front.open_in_private.width, front.open_in_private.height);
  Fit(t.heading.get(), "You are the Secret Santa of", t.text_font.get(), 10,
      message.heading.width, message.heading.height);
  if (t.with_note) {
    Fit(t.note.get(), Utf8(note), t.text_font.get(), 11, message.note.width,
        message.note.height);
  }
  Fit(t.legend.get(),
      "Cut along the solid lines. Fold each slip along its two dashed lines: "
      "the dark flap up over the message, then both back behind the name.",
      t.text_font.get(), 7, legend.width, legend.height);
}

SlipPrinter::~SlipPrinter() = default;

void SlipPrinter::DrawPage(cairo_t* cr, std::span<const SlipNames> slips) {
  cairo_save(cr);
  pango_cairo_update_context(cr, tools_->context.get());
  FillAll(
      cr, layout_, slips.size(), tools_->light.get(), [&](const Rect& slip) {
        return PlacesOnMessage(SlipLayout::Message(slip), false, false).pattern;
      });
  FillAll(cr, layout_, slips.size(), tools_->dark.get(),
          [](const Rect& slip) { return PlaceOfFlap(SlipLayout::Flap(slip)); });
  for (size_t i = 0; i < slips.size(); ++i) {
    const Rect slip = layout_.Slip(static_cast<int>(i));
    DrawFront(cr, SlipLayout::Front(slip), slips[i].giver);
    DrawMessage(cr, SlipLayout::Message(slip), slips[i]);
  }
  DrawLines(cr, slips.size());
  Show(cr, tools_->legend.get(), PlaceOfLegend(layout_), 0.3);
  cairo_restore(cr);
}

void SlipPrinter::DrawFront(cairo_t* cr, const Rect& front,
                            std::string_view giver) {
  Tools& t = *tools_;
  const FrontPlaces places = PlacesOnFront(front, t.santa.get());
  const double scale =
      places.santa.height / cairo_image_surface_get_height(t.santa.get());
  cairo_save(cr);
  cairo_translate(cr, places.santa.x, places.santa.y);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, t.santa.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, places.santa.width / scale,
                  places.santa.height / scale);
  cairo_fill(cr);
  cairo_restore(cr);
  Show(cr, t.open_in_private.get(), places.open_in_private, 0.45);
  Fit(t.giver.get(), Utf8(giver), t.name_font.get(), 26, places.name.width,
      places.name.height);
  Show(cr, t.giver.get(), places.name, 0);
}

void SlipPrinter::DrawMessage(cairo_t* cr, const Rect& message,
                              const SlipNames& names) {
  // Wishes shrink to this size, in points, before an ellipsis ends them.
  constexpr double kLeastWishes = 5;
  Tools& t = *tools_;
  const bool with_wishes = !names.wishes.empty();
  const MessagePlaces places =
      PlacesOnMessage(message, t.with_note, with_wishes);
  Show(cr, t.heading.get(), places.heading, 0);
  Fit(t.receiver.get(), Utf8(names.receiver), t.name_font.get(), 24,
      places.name.width, places.name.height);
  Show(cr, t.receiver.get(), places.name, 0);
  if (with_wishes) {
    // As the text slips say them.
    FitWrapped(t.wishes.get(), "Their wishes: " + Utf8(names.wishes),
               t.text_font.get(), 11, kLeastWishes, places.wishes.width,
               places.wishes.height);
    Show(cr, t.wishes.get(), places.wishes, 0.1);
  }
  if (t.with_note) Show(cr, t.note.get(), places.note, 0.15);
}

void SlipPrinter::DrawLines(cairo_t* cr, size_t slips) {
  cairo_set_line_width(cr, 0.5);
  // Fold lines, dashed, across each slip inside its padding.
  const double dashes[] = {3, 2};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  for (size_t i = 0; i < slips; ++i) {
    const Rect slip = layout_.Slip(static_cast<int>(i));
    for (const Rect& panel :
         {SlipLayout::Front(slip), SlipLayout::Message(slip)}) {
      cairo_move_to(cr, slip.x + kPadding, panel.bottom());
      cairo_line_to(cr, slip.right() - kPadding, panel.bottom());
    }
  }
  cairo_stroke(cr);
  // Cut lines, solid, along and between the slips.
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  const Rect grid = layout_.Grid();
  for (double x : layout_.VerticalCuts()) {
    cairo_move_to(cr, x, grid.y);
    cairo_line_to(cr, x, grid.bottom());
  }
  for (double y : layout_.HorizontalCuts()) {
    cairo_move_to(cr, grid.x, y);
    cairo_line_to(cr, grid.right(), y);
  }
  cairo_stroke(cr);
}

}  // namespace frostle
