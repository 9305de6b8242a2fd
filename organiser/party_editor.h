// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PARTY_EDITOR_H_
#define FROSTLE_ORGANISER_PARTY_EDITOR_H_

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "organiser/party.h"
#include "organiser/party_draw.h"
#include "ui/list_view.h"

namespace frostle {

// The party's people list: names, households, e-mail addresses, wishes
// and budgets edited in place, lines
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
  // Disconnects from the view, which outlives this, and drops a paste on
  // its way.
  ~PartyEditor();

  // The party as edited.
  const Party& party() const { return party_; }

  // Shows party instead, all its rows again; tells nobody.
  void SetParty(Party party);

  // Marks each row that problems name, and each row whose e-mail address
  // does not look like one, with a warning sign and its texts, and lists
  // them, each of which selects its rows when activated.
  void ShowProblems(std::vector<RowProblem> problems);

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
  // Sets field, shown in the store's column, of row to text edited.
  void DetailEdited(size_t row, std::string Person::*field, int column,
                    const std::string& text);
  bool Key(const GdkEventKey& key);
  static gboolean OnKey(GtkWidget*, GdkEventKey* key, gpointer self);
  void Paste();
  static void OnPasteText(GtkClipboard*, const gchar* text, gpointer editor);
  void InsertNames(size_t row, const std::vector<std::string>& names);

  ListView people_;
  ListView warnings_;
  GtkWidget* warnings_box_;
  Changed changed_;
  Party party_;
  // The rows of each warning listed.
  std::vector<std::vector<size_t>> warned_rows_;
  // For a paste on its way, which may arrive after this is gone.
  std::shared_ptr<PartyEditor*> self_ = std::make_shared<PartyEditor*>(this);
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PARTY_EDITOR_H_
