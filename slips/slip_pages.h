// SPDX-License-Identifier: MIT
#ifndef FROSTLE_SLIPS_SLIP_PAGES_H_
#define FROSTLE_SLIPS_SLIP_PAGES_H_

#include <cairo.h>

#include <memory>
#include <span>
#include <string_view>

#include "slips/slip_layout.h"

namespace frostle {

// The names on one printed slip: the giver's outside, the receiver's
// inside, with the receiver's wishes ("" for none).
struct SlipNames {
  std::string_view giver;
  std::string_view receiver;
  std::string_view wishes = {};
};

// Draws pages of slips onto any Cairo context: a PDF file's or a printer's.
// Outside, each slip shows Santa, the giver's name and "Open in private";
// inside, on a grey pattern that hides it from a lamp behind the folded
// slip, "You are the Secret Santa of", the receiver's name and the note.
// Pango finds a font for every script that the installed fonts cover; a
// text too long for its place is wrapped and made smaller until it fits,
// never cut. Names are bytes: what is not UTF-8 shows as U+FFFD.
class SlipPrinter {
 public:
  // For pages of layout, with note, if not empty, on every slip.
  SlipPrinter(const SlipLayout& layout, std::string_view note);
  SlipPrinter(const SlipPrinter&) = delete;
  SlipPrinter& operator=(const SlipPrinter&) = delete;
  ~SlipPrinter();

  // Draws one page onto cr, whose units are points from the paper's
  // top-left corner (a GtkPrintOperation's, with the full page used and
  // points for unit): the cut and fold lines, how to cut and fold, and
  // slips, the slips of the page in order (at most SlipsPerPage(); see
  // SlipLayout::SlipsOnPage()). Leaves cr's state as it was.
  void DrawPage(cairo_t* cr, std::span<const SlipNames> slips);

 private:
  struct Tools;

  void DrawFront(cairo_t* cr, const Rect& front, std::string_view giver);
  void DrawMessage(cairo_t* cr, const Rect& message, std::string_view receiver);
  void DrawLines(cairo_t* cr, size_t slips);

  SlipLayout layout_;
  std::unique_ptr<Tools> tools_;
};

}  // namespace frostle

#endif  // FROSTLE_SLIPS_SLIP_PAGES_H_
