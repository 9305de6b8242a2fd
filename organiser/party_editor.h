// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PARTY_EDITOR_H_
#define FROSTLE_ORGANISER_PARTY_EDITOR_H_

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "organiser/party.h"
#include "organiser/party_draw.h"
#include "ui/list_view.h"

namespace frostle {

// The party's people list: names and households edited in place, lines
// pasted as people, rows removed, the rows with a name numbered as the
// names file's lines, and the warnings of the latest check, on their rows
// and in a list of their own. Tells changed after every change to the
// party.
class PartyEditor {
 public:
  using Changed = std::function<void()>;

  // The window's controls that the editor fills.
  struct Widgets {
    GtkTreeView* people;
    GtkTreeView* warnings;
    GtkWidget* warnings_box;  // shown only when there are warnings
  };

  // Edits the party in widgets.people, its warnings in widgets.warnings.
  PartyEditor(const Widgets& widgets, Changed changed);
  PartyEditor(const PartyEditor&) = delete;
  PartyEditor& operator=(const PartyEditor&) = delete;

  // The party as edited.
  const Party& party() const { return party_; }

  // Shows party instead, all its rows again; tells nobody.
  void SetParty(Party party);

  // Marks each row that problems name with a warning sign and its texts,
  // and lists problems, each of which selects its rows when activated.
  void ShowProblems(const std::vector<RowProblem>& problems);

  // Adds an empty row at the end and starts editing its name.
  void Add();

  // Removes the selected rows, or the cursor's row when none is selected.
  void Remove();

  // Gives the list the keyboard focus.
  void Focus();

 private:
  void SetUpColumns();
  static std::vector<std::string> RowOf(const Person& person, size_t line);
  void ShowParty();
  // Numbers the rows with a name from 1 again.
  void Renumber();
  void MarkRows(const std::vector<RowProblem>& problems);
  void ListWarnings(const std::vector<RowProblem>& problems);
  void NameEdited(size_t row, const std::string& text);
  void HouseholdEdited(size_t row, const std::string& text);
  bool Key(const GdkEventKey& key);
  static gboolean OnKey(GtkWidget*, GdkEventKey* key, gpointer self);
  void Paste();
  void InsertNames(size_t row, const std::vector<std::string>& names);

  ListView people_;
  ListView warnings_;
  GtkWidget* warnings_box_;
  Changed changed_;
  Party party_;
  // The rows of each warning listed.
  std::vector<std::vector<size_t>> warned_rows_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PARTY_EDITOR_H_
