// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_HAND_ROUND_DIALOG_H_
#define FROSTLE_ORGANISER_HAND_ROUND_DIALOG_H_

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "organiser/hand_round.h"

namespace frostle {

// Hands round the slips of round on this screen, in a dialog over parent,
// until the organiser closes it. Each giver picks their name, says that it
// is theirs, and sees whom they give to until they press Done, which
// clears it from the screen; a giver who has looked is marked and may look
// again only once the organiser lets them, at a question. Closing the
// dialog while a receiver shows clears it too. Each receiver shows with
// their wishes, as wishes gives them for a name ("" for none).
using Wishes = std::function<std::string(const std::string& name)>;
void HandRoundTheSlips(GtkWindow* parent, HandRound& round,
                       const Wishes& wishes);

// True when a new draw may replace the draw of round: nobody has seen
// whom they give to, or the organiser says so over parent.
bool MayDrawAgain(GtkWindow* parent, const HandRound& round);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_HAND_ROUND_DIALOG_H_
