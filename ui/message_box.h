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

// The answers to a question about work that is not saved.
enum class SaveAnswer { kSave, kDiscard, kCancel };

// Asks over parent, as a modal warning box with caption as its title, the
// question text about work not saved, with the buttons discard (such as
// "Close without Saving"), Cancel and Save, Save being the default. Escape,
// the close button and a request to terminate answer kCancel.
SaveAnswer AskToSave(GtkWindow* parent, std::string_view text,
                     std::string_view caption, std::string_view discard);

}  // namespace frostle

#endif  // FROSTLE_UI_MESSAGE_BOX_H_
