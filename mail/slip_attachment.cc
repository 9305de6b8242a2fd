// SPDX-License-Identifier: MIT
#include "mail/slip_attachment.h"

#include <cairo-pdf.h>

#include <memory>
#include <new>
#include <stdexcept>

#include "slips/slip_layout.h"
#include "slips/slip_pages.h"
#include "slips/slips_pdf.h"

namespace frostle {
namespace {

// Appends Cairo's output to a string; appending can only fail for memory,
// which Cairo is told of rather than thrown through it.
cairo_status_t Append(void* closure, const unsigned char* data,
                      unsigned int size) noexcept {
  try {
    // closure is the pdf string of SlipPdf(). Cairo may hand over one document in several pieces,
    // so each is added at the end.
    static_cast<std::string*>(closure)->append(
        reinterpret_cast<const char*>(data), size);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

// Lets a unique_ptr release the surface, so that it is freed also when drawing the slip throws.
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
  }
};

struct ContextDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Throws what went wrong with surface, if anything did.
void Check(cairo_surface_t* surface) {
  // A Cairo surface keeps its first error, so one look at the end covers the calls made on it
  // before.
  const cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("Cannot make the slip's PDF: ") +
                             cairo_status_to_string(status));
  }
}

}  // namespace

std::string SlipPdf(const Paper& paper, std::string_view giver,
                    std::string_view receiver, std::string_view wishes,
                    std::string_view note) {
  // Declared outside the block below, because the surface writes to it through Append() and must
  // be gone first.
  std::string pdf;
  const SlipLayout layout(paper.width, paper.height);
  SlipPrinter printer(layout, note);
  {
    const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_pdf_surface_create_for_stream(&Append, &pdf, paper.width,
                                            paper.height));
    cairo_surface_t* pdf_surface = surface.get();
    cairo_pdf_surface_set_metadata(pdf_surface, CAIRO_PDF_METADATA_TITLE,
                                   kSlipsPdfTitle);
    cairo_pdf_surface_set_metadata(pdf_surface, CAIRO_PDF_METADATA_CREATOR,
                                   kSlipsPdfCreator);
    cairo_pdf_surface_set_metadata(pdf_surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                   "");
    {
      // The context has a block of its own so that it ends before the surface is finished; nothing
      // can be drawn on a finished surface.
      const std::unique_ptr<cairo_t, ContextDestroy> cr(
          cairo_create(pdf_surface));
      const SlipNames slip{giver, receiver, wishes};
      printer.DrawPage(cr.get(), {&slip, 1});
      // Emits the page; without it the drawing would not be closed off as a page of its own.
      cairo_show_page(cr.get());
    }
    // Finishing writes the rest of the PDF through Append(). It has to come before Check(), so
    // that a failure in these last writes is seen too, and before pdf is returned.
    cairo_surface_finish(pdf_surface);
    Check(pdf_surface);
  }
  return pdf;
}

}  // namespace frostle
