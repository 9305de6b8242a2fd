// SPDX-License-Identifier: MIT
#include "ui/message_box.h"

#include <string>

#include "ui/application.h"
#include "ui/display_text.h"

namespace frostle {
namespace {

// Runs modal GTK message dialogs and turns their responses into plain answers. Both public
// functions take the same path: the texts pass through DisplayText, the dialog is built and
// titled, Application::RunModal waits for a response, and the dialog is destroyed before the
// response is mapped. A response that is not one of the expected buttons counts as a refusal or a
// cancel, so closing a box never confirms anything.
GtkMessageType MessageTypeFor(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return GTK_MESSAGE_INFO;
    case BoxIcon::Warning:
      return GTK_MESSAGE_WARNING;
    case BoxIcon::Error:
      return GTK_MESSAGE_ERROR;
  }
  // Reached only by a value outside the enumerators.
  return GTK_MESSAGE_OTHER;
}

}  // namespace

bool RunMessageBox(GtkWindow* parent, std::string_view text,
                   std::string_view caption, BoxIcon icon, BoxButtons buttons) {
  // The text is an argument to "%s", not the format itself, so a percent sign in it shows as it
  // stands.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                  GTK_DIALOG_DESTROY_WITH_PARENT),
      MessageTypeFor(icon),
      buttons == BoxButtons::Ok ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
      DisplayText(text).c_str());
  const std::string title = DisplayText(caption);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // Screen readers announce the box by its caption, not by its kind.
  atk_object_set_name(gtk_widget_get_accessible(dialog), title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  const int response = Application::Instance().RunModal(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK;
}

SaveAnswer AskToSave(GtkWindow* parent, std::string_view text,
                     std::string_view caption, std::string_view discard) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                  GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", DisplayText(text).c_str());
  const std::string discard_label = DisplayText(discard);
  // Discarding has a response of its own, REJECT, to stay distinct from Cancel. The list of label
  // and response pairs must end with nullptr.
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), discard_label.c_str(),
                         GTK_RESPONSE_REJECT, GTK_STOCK_CANCEL,
                         GTK_RESPONSE_CANCEL, GTK_STOCK_SAVE,
                         GTK_RESPONSE_ACCEPT, nullptr);
  const std::string title = DisplayText(caption);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  atk_object_set_name(gtk_widget_get_accessible(dialog), title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  const int response = Application::Instance().RunModal(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  switch (response) {
    case GTK_RESPONSE_ACCEPT:
      return SaveAnswer::kSave;
    case GTK_RESPONSE_REJECT:
      return SaveAnswer::kDiscard;
    // Closing the window lands here too: the work is neither saved nor thrown away.
    default:
      return SaveAnswer::kCancel;
  }
}

}  // namespace frostle
