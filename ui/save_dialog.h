// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_SAVE_DIALOG_H_
#define FROSTLE_UI_SAVE_DIALOG_H_

#include <gtk/gtk.h>

#include <string>

namespace frostle {

// A modal dialog for naming a file to write, or a new folder to make. An
// existing file is chosen only after the dialog's own question whether to
// replace it.
class SaveDialog {
 public:
  enum class Kind { kFile, kFolder };

  SaveDialog(Kind kind, std::string title);
  SaveDialog(const SaveDialog&) = delete;
  SaveDialog& operator=(const SaveDialog&) = delete;

  // Opens over parent in folder (or the one last used, when empty) with
  // name proposed, and waits until it closes. True when the user confirmed;
  // FileName() then gives the absolute path.
  bool Execute(GtkWindow* parent, const std::string& folder,
               const std::string& name);

  // The absolute path last confirmed.
  const std::string& FileName() const { return file_name_; }

 private:
  Kind kind_;
  std::string title_;
  std::string file_name_;
};

}  // namespace frostle

#endif  // FROSTLE_UI_SAVE_DIALOG_H_
