// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_COLUMNS_DIALOG_H_
#define FROSTLE_ORGANISER_COLUMNS_DIALOG_H_

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "organiser/party.h"

namespace frostle {

// Asks over parent which column of the party table at path, whose header
// names no column of names, holds what: a choice for the names, the
// households, the e-mail addresses, the wishes and the budgets, each
// offering the headers found with the cell of the first row beneath, the
// columns guessed chosen. The columns chosen, or nothing when the user
// cancels; without a column of names, a box says so and asks again.
std::optional<ColumnMap> AskForColumns(GtkWindow* parent,
                                       const std::string& path,
                                       const TableColumns& columns);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_COLUMNS_DIALOG_H_
