// SPDX-License-Identifier: MIT
#include "ui/open_dialog.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/display_text.h"
#include "ui/gtk_ptr.h"
#include "ui/message_box.h"

namespace frostle {

// Lets the user choose a file through one GTK chooser that is kept between openings. Title and
// filters are only stored when set; widget() copies them into the chooser when it first builds it,
// so they must be set before the first widget() or Execute(). Each Execute() preselects a file or
// folder, runs the chooser, checks that the chosen path exists and hides the chooser again.
OpenDialog::OpenDialog() = default;

OpenDialog::~OpenDialog() {
  if (dialog_) gtk_widget_destroy(dialog_);
}

void OpenDialog::SetTitle(std::string_view title) { title_ = title; }

void OpenDialog::SetFilter(std::string_view filter) {
  filters_.clear();
  while (!filter.empty()) {
    // With no '|' left, find gives npos, which min turns into the end of the text. "CSV|*.csv" has
    // name_end 3, leaving "*.csv" as the pattern; a name with nothing after it gets an empty
    // pattern.
    const size_t name_end = std::min(filter.find('|'), filter.size());
    std::string name(filter.substr(0, name_end));
    filter.remove_prefix(std::min(name_end + 1, filter.size()));
    const size_t pattern_end = std::min(filter.find('|'), filter.size());
    std::string pattern(filter.substr(0, pattern_end));
    filter.remove_prefix(std::min(pattern_end + 1, filter.size()));
    // Names on Linux need no dot: "all files" means every file.
    if (pattern == "*.*") pattern = "*";
    filters_.emplace_back(std::move(name), std::move(pattern));
  }
}

GtkFileChooser* OpenDialog::widget() {
  if (dialog_ == nullptr) {
    dialog_ = gtk_file_chooser_dialog_new(
        DisplayText(title_).c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
        GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN,
        GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog_), TRUE);
    gtk_window_set_modal(GTK_WINDOW(dialog_), TRUE);
    for (const auto& [name, pattern] : filters_) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, DisplayText(name).c_str());
      // "*.csv;*.tsv": either.
      for (std::string_view rest = pattern; !rest.empty();) {
        // For "*.csv;*.tsv" end is 5 and six characters go; then no ';' is left, and the rest is
        // taken whole.
        const size_t end = std::min(rest.find(';'), rest.size());
        gtk_file_filter_add_pattern(filter,
                                    std::string(rest.substr(0, end)).c_str());
        rest.remove_prefix(std::min(end + 1, rest.size()));
      }
      // The chooser takes over the new filter's floating reference, so nothing is released here.
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog_), filter);
    }
  }
  return GTK_FILE_CHOOSER(dialog_);
}

bool OpenDialog::Execute(GtkWindow* parent) {
  gtk_window_set_transient_for(GTK_WINDOW(widget()), parent);
  if (!file_name_.empty()) {
    gtk_file_chooser_set_filename(widget(), file_name_.c_str());
  } else if (!folder_.empty()) {
    gtk_file_chooser_set_current_folder(widget(), folder_.c_str());
  }
  const bool accepted = Application::Instance().RunModal(GTK_DIALOG(dialog_)) ==
                        GTK_RESPONSE_ACCEPT;
  const GCharPtr chosen(accepted ? gtk_file_chooser_get_filename(widget())
                                 : nullptr);
  // The chooser hands back typed names as they are: check them here.
  const bool exists = chosen && g_file_test(chosen.get(), G_FILE_TEST_EXISTS);
  if (chosen && !exists) {
    RunMessageBox(
        GTK_WINDOW(dialog_),
        "The file \"" + DisplayText(chosen.get()) + "\" does not exist.",
        gtk_window_get_title(GTK_WINDOW(dialog_)), BoxIcon::Error,
        BoxButtons::Ok);
  }
  // Hidden only after the error box, whose parent it is.
  gtk_widget_hide(dialog_);
  // Cancelling or naming a missing file leaves the file confirmed earlier in place.
  if (exists) file_name_ = chosen.get();
  return exists;
}

}  // namespace frostle
