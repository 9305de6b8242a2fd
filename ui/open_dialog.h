// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_OPEN_DIALOG_H_
#define FROSTLE_UI_OPEN_DIALOG_H_

#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frostle {

// A modal dialog for choosing one existing file. The one object lives as
// long as its owner and keeps, between openings, the file last confirmed in
// it and the filter last chosen. Its GTK dialog, costly to make, is made at
// the first opening.
class OpenDialog {
 public:
  OpenDialog();
  OpenDialog(const OpenDialog&) = delete;
  OpenDialog& operator=(const OpenDialog&) = delete;
  ~OpenDialog();

  // The dialog's window title.
  void SetTitle(std::string_view title);

  // Filters as "Name|pattern|Name|pattern..."; the first one is active at
  // the first opening. The pattern *.* matches every file; patterns
  // separated by ';' match what either matches.
  void SetFilter(std::string_view filter);

  // The folder shown at an opening before any file was confirmed.
  void SetFolder(std::string folder) { folder_ = std::move(folder); }

  // Opens the dialog over parent, preselecting the file last confirmed, and
  // waits until it closes. True when the user confirmed an existing file,
  // whose absolute path FileName() then gives. A typed name that does not
  // exist is refused in an error box of the dialog's own, and gives false.
  bool Execute(GtkWindow* parent);

  // The absolute path of the file last confirmed; empty before the first.
  const std::string& FileName() const { return file_name_; }

  // The GTK dialog, made now if it was not yet.
  GtkFileChooser* widget();

 private:
  std::string title_;
  std::vector<std::pair<std::string, std::string>> filters_;
  GtkWidget* dialog_ = nullptr;
  std::string file_name_;
  std::string folder_;
};

}  // namespace frostle

#endif  // FROSTLE_UI_OPEN_DIALOG_H_
