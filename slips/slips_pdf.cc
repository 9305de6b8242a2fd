// SPDX-License-Identifier: MIT
#include "slips/slips_pdf.h"

#include <cairo-pdf.h>
#include <malloc.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "draw/io_error.h"
#include "slips/slip_pages.h"

namespace frostle {
namespace {

// Where Cairo's PDF output goes, and the first error in putting it there,
// which a C callback cannot throw.
struct Stream {
  ResultsFile& file;
  std::exception_ptr error;
};

cairo_status_t Put(void* closure, const unsigned char* data,
                   unsigned int size) {
  auto* stream = static_cast<Stream*>(closure);
  if (stream->error) return CAIRO_STATUS_WRITE_ERROR;
  try {
    stream->file.Put({reinterpret_cast<const char*>(data), size});
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    stream->error = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

// Throws what went wrong in stream or in surface, if anything did.
void Check(const Stream& stream, cairo_surface_t* surface,
           const std::string& path) {
  if (stream.error) std::rethrow_exception(stream.error);
  const cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw IoError("write", path,
                  status == CAIRO_STATUS_NO_MEMORY ? ENOMEM : EIO);
  }
}

struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
  }
};

struct ContextDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// The PDF's creation date as Cairo takes it, ISO 8601 in UTC: the time that
// SOURCE_DATE_EPOCH gives in seconds, or "" (none) when it is unset or not
// a decimal count of seconds up to the year 9999. Without a date, the same
// draw makes the same bytes.
std::string CreationDate() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr) return "";
  const char* end = epoch + std::char_traits<char>::length(epoch);
  int64_t seconds = -1;
  const auto [stop, error] = std::from_chars(epoch, end, seconds);
  constexpr int64_t kLast = 253402300799;  // 9999-12-31T23:59:59Z
  if (epoch == end || *epoch == '-' || error != std::errc() || stop != end ||
      seconds > kLast) {
    return "";
  }
  const time_t time = static_cast<time_t>(seconds);
  struct tm utc {};
  char date[sizeof "YYYY-MM-DDThh:mm:ssZ"];
  if (gmtime_r(&time, &utc) == nullptr ||
      std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
    return "";
  }
  return date;
}

// A PDF surface of pages of paper writing to stream, with the metadata of
// the slips.
std::unique_ptr<cairo_surface_t, SurfaceDestroy> SlipsSurface(
    Stream& stream, const Paper& paper) {
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_pdf_surface_create_for_stream(&Put, &stream, paper.width,
                                          paper.height));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                 kSlipsPdfTitle);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                 kSlipsPdfCreator);
  // Cairo dates a PDF with the time of now unless given a date; an empty
  // one leaves the date out.
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                 CreationDate().c_str());
  return surface;
}

// Writes the slips of every position, or of positions only, as
// WriteSlipsPdf says.
void WriteSome(ResultsFile& file, const std::string& path, const Paper& paper,
               const SenderList& senders, const ReceiverList& receivers,
               std::optional<std::span<const int32_t>> positions,
               std::string_view note,
               const std::function<void(int64_t, int64_t)>& progress,
               const PartyDetails* details) {
  // Cairo compresses each page with a zlib stream of its own, whose
  // quarter megabyte freed at the top of the heap would be handed back to
  // the system and asked for again page after page.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  const SlipLayout layout(paper.width, paper.height);
  SlipPrinter printer(layout, note);
  // Outlives the surface, which writes what is left when destroyed.
  Stream stream{file, nullptr};
  const auto surface = SlipsSurface(stream, paper);
  std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
  const int64_t total = positions ? static_cast<int64_t>(positions->size())
                                  : static_cast<int64_t>(senders.size());
  const int64_t pages = layout.PageCount(total);
  std::vector<SlipNames> page;
  int64_t done = 0;
  int32_t i = 0;
  for (NameRef sender : senders) {
    if (done == total) break;
    const int32_t at = i++;
    if (positions && (*positions)[done] != at) continue;
    page.push_back(
        {senders.Name(sender), senders.Name(receivers[at]),
         details ? std::string_view(details->Of(receivers[at]).wishes) : ""});
    ++done;
    if (static_cast<int>(page.size()) < layout.SlipsPerPage() && done < total) {
      continue;
    }
    printer.DrawPage(cr.get(), page);
    cairo_show_page(cr.get());
    Check(stream, surface.get(), path);
    progress(layout.PageCount(done), pages);
    page.clear();
  }
  cr.reset();
  cairo_surface_finish(surface.get());
  Check(stream, surface.get(), path);
  file.Close();
}

}  // namespace

void WriteSlipsPdf(ResultsFile& file, const std::string& path,
                   const Paper& paper, const SenderList& senders,
                   const ReceiverList& receivers, std::string_view note,
                   const std::function<void(int64_t, int64_t)>& progress,
                   const PartyDetails* details) {
  WriteSome(file, path, paper, senders, receivers, std::nullopt, note, progress,
            details);
}

void WriteSlipsPdf(ResultsFile& file, const std::string& path,
                   const Paper& paper, const SenderList& senders,
                   const ReceiverList& receivers,
                   std::span<const int32_t> positions, std::string_view note,
                   const std::function<void(int64_t, int64_t)>& progress,
                   const PartyDetails* details) {
  WriteSome(file, path, paper, senders, receivers, positions, note, progress,
            details);
}

}  // namespace frostle
