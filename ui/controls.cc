// SPDX-License-Identifier: MIT
#include "ui/controls.h"

#include "ui/display_text.h"

namespace frostle {

// Keeps what GTK shows as valid UTF-8 beside the raw text: SetText stores both forms for Text to
// compare, and the status bar holds one message.
void Edit::SetText(std::string bytes) {
  bytes_ = std::move(bytes);
  shown_ = DisplayText(bytes_);
  gtk_entry_set_text(entry_, shown_.c_str());
}

std::string Edit::Text() const {
  const std::string shown = gtk_entry_get_text(entry_);
  return shown == shown_ ? bytes_ : shown;
}

StatusBar::StatusBar(GtkStatusbar* bar)
    : bar_(bar), context_(gtk_statusbar_get_context_id(bar, "SimpleText")) {
  gtk_statusbar_push(bar_, context_, "");
}

void StatusBar::SetSimpleText(std::string_view text) {
  if (text == text_) return;
  text_ = text;
  // Popping first keeps a single message on the stack; the first one popped is the constructor's
  // "".
  gtk_statusbar_pop(bar_, context_);
  gtk_statusbar_push(bar_, context_, DisplayText(text_).c_str());
}

}  // namespace frostle
