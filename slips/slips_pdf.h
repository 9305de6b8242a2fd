// SPDX-License-Identifier: MIT
#ifndef FROSTLE_SLIPS_SLIPS_PDF_H_
#define FROSTLE_SLIPS_SLIPS_PDF_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "draw/name_lists.h"
#include "draw/results_file.h"
#include "people/party_details.h"
#include "slips/paper.h"

namespace frostle {

// What the PDF's metadata says: nothing about anyone in it.
inline constexpr char kSlipsPdfTitle[] = "Secret Santa slips";
inline constexpr char kSlipsPdfCreator[] = "frostle-draw";

// Writes to file, as a PDF of pages of paper, the printed slip of every
// position of senders and receivers in order, with note on each, and
// closes file; fonts are embedded. The PDF is dated only when
// SOURCE_DATE_EPOCH gives a time, and then with that time, so the same
// slips make the same bytes. Calls progress(pages done, pages) after each
// page; with details, each slip tells the receiver's wishes. Throws IoError
// naming path when writing fails. Makes the process keep up to 64 MiB of freed
// memory for reuse (M_TRIM_THRESHOLD).
void WriteSlipsPdf(ResultsFile& file, const std::string& path,
                   const Paper& paper, const SenderList& senders,
                   const ReceiverList& receivers, std::string_view note,
                   const std::function<void(int64_t, int64_t)>& progress,
                   const PartyDetails* details = nullptr);

// As WriteSlipsPdf above, for the givers at positions only, which ascend:
// their slips fill the pages in order; with no position, the PDF has one
// blank page.
void WriteSlipsPdf(ResultsFile& file, const std::string& path,
                   const Paper& paper, const SenderList& senders,
                   const ReceiverList& receivers,
                   std::span<const int32_t> positions, std::string_view note,
                   const std::function<void(int64_t, int64_t)>& progress,
                   const PartyDetails* details = nullptr);

}  // namespace frostle

#endif  // FROSTLE_SLIPS_SLIPS_PDF_H_
