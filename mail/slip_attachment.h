// SPDX-License-Identifier: MIT
#ifndef FROSTLE_MAIL_SLIP_ATTACHMENT_H_
#define FROSTLE_MAIL_SLIP_ATTACHMENT_H_

#include <string>
#include <string_view>

#include "slips/paper.h"

namespace frostle {

// The printed slip of giver for receiver, with the receiver's wishes (or
// "") and note, as the bytes of a PDF
// of one page of paper, made in memory; the PDF's title and creator name
// nobody, and it bears no date. Throws std::bad_alloc when Cairo runs out
// of memory, std::runtime_error naming Cairo's reason for other failures.
std::string SlipPdf(const Paper& paper, std::string_view giver,
                    std::string_view receiver, std::string_view wishes,
                    std::string_view note);

}  // namespace frostle

#endif  // FROSTLE_MAIL_SLIP_ATTACHMENT_H_
