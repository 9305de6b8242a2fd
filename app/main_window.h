// SPDX-License-Identifier: MIT
#ifndef FROSTLE_APP_MAIN_WINDOW_H_
#define FROSTLE_APP_MAIN_WINDOW_H_

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "app/run_draw.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/open_dialog.h"

namespace frostle {

// The status-line text that the line shows again after a hover hint.
extern std::string StatusText;

// The main window unit's start-up: registers the window description as
// TForm1/FORMDATA, sets StatusText to its first text and seeds the draw's
// random source from the clock.
void InitializeMainWindowUnit();

// The main window unit's shutdown: empties StatusText.
void FinalizeMainWindowUnit();

// The About box's text.
extern const std::string_view kAboutText;

// The program's one window: the names file's path, four buttons, pictures
// and the status line. It reports the draw command's progress.
class TForm1 : public Form, public DrawReporter {
 public:
  TForm1();

  GtkButton* BtnSelect;
  GtkButton* BtnFrostle;
  GtkButton* BtnAbout;
  GtkButton* BtnQuit;
  Edit EdtFile;
  GtkImage* ImgGift1;
  GtkImage* ImgGift2;
  GtkImage* ImgGift3;
  GtkImage* ImgSanta;
  GtkLabel* Label1;
  OpenDialog FL2OpenDialog;
  StatusBar StatusBar1;

  void BtnSelectMouseEnter(GtkWidget* sender);
  void BtnSelectClick(GtkWidget* sender);
  void BtnFrostleMouseEnter(GtkWidget* sender);
  void BtnFrostleClick(GtkWidget* sender);
  void BtnAboutMouseEnter(GtkWidget* sender);
  void BtnAboutClick(GtkWidget* sender);
  void BtnQuitMouseEnter(GtkWidget* sender);
  void BtnQuitClick(GtkWidget* sender);
  void BtnMouseLeave(GtkWidget* sender);

  // Shows text in the status line and makes it StatusText.
  void SetStatus(std::string_view text) override;

  // Shows text in the status line only.
  void ShowHint(std::string_view text);

  // Shows StatusText in the status line again.
  void RestoreStatus();

  // A modal box over this window with one OK button and the icon of kind.
  void ShowMessageBox(std::string_view text, std::string_view caption,
                      MessageKind kind) override;

 private:
  void SetUpPictures();
  void SetUpKeyboard();
};

}  // namespace frostle

#endif  // FROSTLE_APP_MAIN_WINDOW_H_
