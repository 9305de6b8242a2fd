// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_KEPT_APART_DIALOG_H_
#define FROSTLE_ORGANISER_KEPT_APART_DIALOG_H_

#include <gtk/gtk.h>

#include <optional>

#include "organiser/party.h"
#include "rules/party_settings.h"

namespace frostle {

// Asks over parent which person of party never gives to which other, as
// one line of an avoid file keeps them: the pair, or nothing when the user
// cancels. A name typed that is no one's, or one person twice, is said in a
// box and asked again.
std::optional<KeptApart> AskForAPairKeptApart(GtkWindow* parent,
                                              const Party& party);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_KEPT_APART_DIALOG_H_
