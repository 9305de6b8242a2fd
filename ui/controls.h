// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_CONTROLS_H_
#define FROSTLE_UI_CONTROLS_H_

#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace frostle {

// A one-line edit field whose text is a byte string: bytes that are not
// UTF-8 are shown converted, but Text() gives them back unchanged until the
// user edits the field.
class Edit {
 public:
  explicit Edit(GtkEntry* entry) : entry_(entry) {}

  // Replaces the field's text with bytes.
  void SetText(std::string bytes);

  // The field's text as bytes.
  std::string Text() const;

  GtkEntry* widget() const { return entry_; }

 private:
  GtkEntry* entry_;
  std::string bytes_;
  std::string shown_;
};

// A status bar showing one text across its whole width.
class StatusBar {
 public:
  explicit StatusBar(GtkStatusbar* bar);

  // Shows text; showing the text already shown changes nothing.
  void SetSimpleText(std::string_view text);

  GtkStatusbar* widget() const { return bar_; }

 private:
  GtkStatusbar* bar_;
  guint context_;
  std::string text_;
};

}  // namespace frostle

#endif  // FROSTLE_UI_CONTROLS_H_
