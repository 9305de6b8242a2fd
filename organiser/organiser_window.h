// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_ORGANISER_WINDOW_H_
#define FROSTLE_ORGANISER_ORGANISER_WINDOW_H_

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "organiser/background_task.h"
#include "organiser/draw_panel.h"
#include "organiser/party.h"
#include "organiser/party_checker.h"
#include "organiser/party_editor.h"
#include "organiser/party_rules.h"
#include "organiser/rules_panel.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/list_view.h"
#include "ui/open_dialog.h"
#include "ui/save_dialog.h"

namespace frostle {

// Registers the window's description as OrganiserWindow/FORMDATA.
void RegisterOrganiserWindow();

// The organiser's window: the party's people and households, the options
// of the draw, the draw, and what to do with it. The pairs are never shown.
class OrganiserWindow : public Form, private DrawHost, private RulesHost {
 public:
  OrganiserWindow();

  // Makes the names file at path the party, unless it cannot be read:
  // then a box says why and the party stays as it was.
  void OpenFile(const std::string& path);

  bool CloseQuery() override;

 private:
  void BindHandlers();

  // Marks the party changed and has it checked.
  void PartyChanged();
  // Has the party checked with the options as they are.
  void Recheck();
  void ShowCheck(const PartyCheck& check);
  void UpdateTitle();

  // Shows how far the work that runs is: a fraction, or -1 for unknown.
  void ShowProgress(double fraction);
  // While work runs, the controls that would change the party or start
  // other work are insensitive, and the status bar shows its progress.
  void SetBusy(bool busy);

  // The folder of the names file, or "" for a new party.
  std::string Folder() const;

  // DrawHost.
  GtkWindow* HostWindow() const override { return Window(); }
  const Party& HostParty() const override { return editor_.party(); }
  DrawOptions HostOptions() const override;
  // The settings as the window shows them, over those opened.
  PartySettings Settings() const;
  const std::string& HostPath() const override { return path_; }
  std::vector<std::string> HostKeptFiles() const override;
  bool HostChanged() const override { return changed_; }
  void Say(const std::string& text) override;
  void Warn(const std::string& text, const char* caption) override;
  bool MayDiscard(const char* discard) override;
  // RulesHost.
  void RulesChanged() override;
  std::string HostFolder() const override;
  std::string HostPaper() const override { return settings_.paper; }
  // The work says what in the status bar while it runs.
  bool RunInBackground(const std::string& what, bool cancellable,
                       BackgroundTask::Work work) override;
  void WaitForWork() override { task_.Wait(); }
  std::shared_ptr<DecidedDraw> TakeDecided() override {
    return std::move(decided_);
  }
#if FROSTLE_HAVE_MAIL
  MailSettings& HostMail() override { return mail_; }
  void MailChanged() override { SettingsChanged(); }
#endif

  void OpenClick(GtkWidget*);
  void SaveClick(GtkWidget*);
  void SaveAsClick(GtkWidget*);
  void QuitClick(GtkWidget*);
  void NoteChanged(GtkWidget*);
  // Marks the party changed when its settings differ from those saved.
  void SettingsChanged();
  void AboutClick(GtkWidget*);
  // Saves the party to its file, or where the user chooses for a new
  // party: true when saved.
  bool Save();
  // Saves the party where the user chooses: true when saved.
  bool SaveAs();
  bool SaveTo(const std::string& path);
  void CancelWorkClick(GtkWidget*);

  PartyEditor editor_;
  DrawPanel panel_;
  RulesPanel rules_;
  StatusBar status_;
  GtkProgressBar* progress_;
  GtkWidget* cancel_;
  GtkLabel* verdict_;                     // why no draw is possible, wrapped
  std::vector<GtkWidget*> drawing_;       // usable once a draw is possible
  std::vector<GtkWidget*> idle_;          // usable while no work runs
  std::string verdict_text_;              // the latest check's
  std::shared_ptr<DecidedDraw> decided_;  // and its decision
  std::string working_;                   // what the work that runs does

  std::string path_;  // the names file; "" for a new party
  bool changed_ = false;
  PartySettings settings_;  // as opened, with what the window does not show
  MailSettings mail_;       // as the mail dialog last showed them

  OpenDialog open_dialog_;
  SaveDialog save_dialog_;
  PartyChecker checker_;
  // Last, so that the work that runs ends before what it reports to.
  BackgroundTask task_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_ORGANISER_WINDOW_H_
