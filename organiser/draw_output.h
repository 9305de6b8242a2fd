// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_DRAW_OUTPUT_H_
#define FROSTLE_ORGANISER_DRAW_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "organiser/party_draw.h"

namespace frostle {

class PendingFile;
struct Paper;

// Why pending, checked, may not replace what it would replace: one of
// kept (by whatever name); or "".
std::string NotOneOf(const PendingFile& pending,
                     const std::vector<std::string>& kept);

// Writes the results file at path, all or nothing, private when new; never
// over one of kept (the names file, the avoid files) by whatever name. ""
// or why not, naming the file.
std::string SavePairs(const std::string& path, const DrawnParty& drawn,
                      const std::vector<std::string>& kept);

// Writes into the new or empty folder at path one slip per giver, or, of
// an update, per giver whose receiver changed, each with note, all or
// nothing, private. "" or why not, naming the folder.
std::string SaveSlips(const std::string& path, const DrawnParty& drawn,
                      std::string_view note);

// Writes the printed slips of every giver of drawn (of an update, of each
// giver whose receiver changed), with note, as a PDF
// of pages of paper, the pages that Print Slips... prints, to the file at
// path: all or nothing, private when new; never over one of kept. "" or why
// not, naming the file. Built with printing only (FROSTLE_HAVE_PRINT).
std::string SaveSlipsPdf(const std::string& path, const DrawnParty& drawn,
                         const Paper& paper, std::string_view note,
                         const std::vector<std::string>& kept);

// The number of slips SaveSlips writes for drawn.
size_t SlipCount(const DrawnParty& drawn);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_DRAW_OUTPUT_H_
