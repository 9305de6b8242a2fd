// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_ORGANISER_WINDOW_H_
#define FROSTLE_ORGANISER_ORGANISER_WINDOW_H_

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "organiser/party.h"
#include "organiser/party_checker.h"
#include "organiser/party_draw.h"
#include "organiser/party_rules.h"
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
class OrganiserWindow : public Form {
 public:
  OrganiserWindow();

  // Makes the names file at path the party, unless it cannot be read:
  // then a box says why and the party stays as it was.
  void OpenFile(const std::string& path);

  bool CloseQuery() override;

 private:
  void BindHandlers();
  void SetUpLists();

  // The party's rows as the people list shows them, all again.
  void ShowParty();
  // One row of the list for person.
  static std::vector<std::string> RowOf(const Person& person);
  // Marks the party changed and has it checked.
  void PartyChanged();
  // Has the party checked with the options as they are.
  void Recheck();
  void ShowCheck(const PartyCheck& check);
  DrawOptions Options() const;
  // The settings as the window shows them, over those opened.
  PartySettings Settings() const;
  void UpdateTitle();
  void SetDrawn(std::unique_ptr<DrawnParty> drawn);
  // The names file's path, or the one it is given when saved.
  std::string NamesPath() const;

  // True when the user lets go of the changes and the draw not saved.
  bool MayDiscard(const char* action);

  // The folder of the names file, or "" for a new party.
  std::string Folder() const;

  void AddClick(GtkWidget*);
  void RemoveClick(GtkWidget*);
  void OpenClick(GtkWidget*);
  void SaveClick(GtkWidget*);
  void SaveAsClick(GtkWidget*);
  void QuitClick(GtkWidget*);
  void OptionToggled(GtkWidget*);
  void AddAvoidClick(GtkWidget*);
  void RemoveAvoidClick(GtkWidget*);
  void DrawClick(GtkWidget*);
  void UpdateClick(GtkWidget*);
  void PrintClick(GtkWidget*);
  void SaveSlipsClick(GtkWidget*);
  void SavePairsClick(GtkWidget*);
  void SavePdfClick(GtkWidget*);
  void AboutClick(GtkWidget*);
  void NameEdited(size_t row, const std::string& text);
  void HouseholdEdited(size_t row, const std::string& text);
  bool PeopleKey(const GdkEventKey& key);
  static gboolean OnPeopleKey(GtkWidget*, GdkEventKey* key, gpointer self);
  void PasteNames();
  void InsertNames(size_t row, const std::vector<std::string>& names);
  bool SaveTo(const std::string& path);
  void Warn(const std::string& text, const char* caption);

  ListView people_;
  ListView avoid_;
  GtkToggleButton* avoid_check_;
  GtkToggleButton* no_mutual_check_;
  GtkLabel* drawn_label_;
  Edit note_;
  StatusBar status_;
  std::vector<GtkWidget*> after_draw_;  // usable once drawn
  std::vector<GtkWidget*> printing_;    // of printing
  std::vector<GtkWidget*> drawing_;     // usable once a draw is possible

  Party party_;
  std::string path_;  // the names file; "" for a new party
  bool changed_ = false;
  std::vector<std::string> avoid_files_;
  PartySettings settings_;  // as opened, with what the window does not show
  std::unique_ptr<DrawnParty> drawn_;
  bool drawn_saved_ = true;

  OpenDialog open_dialog_;
  OpenDialog avoid_dialog_;
  OpenDialog earlier_dialog_;
  SaveDialog save_dialog_;
  SaveDialog pairs_dialog_;
  SaveDialog slips_dialog_;
  SaveDialog pdf_dialog_;
  PartyChecker checker_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_ORGANISER_WINDOW_H_
