// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_MAIL_DIALOG_H_
#define FROSTLE_ORGANISER_MAIL_DIALOG_H_

#include <gtk/gtk.h>

#include <string>

#include "organiser/draw_panel.h"
#include "organiser/party_draw.h"
#include "slips/paper.h"

namespace frostle {

// Sends the slips of drawn, whose pairs are saved at results_path, by
// e-mail from a dialog over host's window: the settings of the host's
// mail, which the host is told of as the organiser changes them, the
// addresses and wishes from the table of people beside the names file; a
// preview of a letter, its receiver and wishes hidden; a test to the
// sender; the run, on a thread of its own, with its progress naming
// givers and a Cancel; then how it went for each giver. The record of the
// letters sent, beside the results file, lets a run sent again write only
// to those who have no slip yet. Returns when the dialog is closed, a run
// cancelled and ended first.
void MailTheSlips(DrawHost& host, const DrawnParty& drawn,
                  const std::string& results_path, const std::string& note,
                  const Paper& paper);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_MAIL_DIALOG_H_
