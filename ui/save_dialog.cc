// SPDX-License-Identifier: MIT
#include "ui/save_dialog.h"

#include "ui/application.h"
#include "ui/display_text.h"
#include "ui/gtk_ptr.h"

namespace frostle {

// Asks the user for a path through a GTK file chooser. The constructor only stores the kind and
// title; each Execute builds a new dialog from them, runs it through Application and destroys it.
// A confirmed path is kept in file_name_, which a cancelled run leaves unchanged.
SaveDialog::SaveDialog(Kind kind, std::string title)
    : kind_(kind), title_(std::move(title)) {}

bool SaveDialog::Execute(GtkWindow* parent, const std::string& folder,
                         const std::string& name) {
  const bool file = kind_ == Kind::kFile;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      DisplayText(title_).c_str(), parent,
      file ? GTK_FILE_CHOOSER_ACTION_SAVE
           : GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER,
      GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_SAVE,
      GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Limits the choice to files that have a local path for gtk_file_chooser_get_filename to return.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  if (!folder.empty()) {
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  }
  gtk_file_chooser_set_current_name(chooser, DisplayText(name).c_str());
  const bool accepted = Application::Instance().RunModal(GTK_DIALOG(dialog)) ==
                        GTK_RESPONSE_ACCEPT;
  // Read before the dialog is destroyed; the returned string is a separate allocation and outlives
  // it.
  const GCharPtr chosen(accepted ? gtk_file_chooser_get_filename(chooser)
                                 : nullptr);
  gtk_widget_destroy(dialog);
  // Null after any response but accept, or when GTK has no filename to give.
  if (!chosen) return false;
  file_name_ = chosen.get();
  return true;
}

}  // namespace frostle
