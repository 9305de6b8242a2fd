// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_MESSAGE_BOX_H_
#define FROSTLE_UI_MESSAGE_BOX_H_

#include <gtk/gtk.h>

#include <string_view>

namespace frostle {

enum class BoxIcon { Information, Warning, Error };
enum class BoxButtons { Ok, OkCancel };

// Shows a modal message dialog over parent (which may be null) with caption
// as its title and text shown literally, OK being the default button, and
// waits until it is dismissed. True when the user answered OK; Cancel,
// Escape, the close button and a request to terminate give false.
bool RunMessageBox(GtkWindow* parent, std::string_view text,
                   std::string_view caption, BoxIcon icon, BoxButtons buttons);

}  // namespace frostle

#endif  // FROSTLE_UI_MESSAGE_BOX_H_
