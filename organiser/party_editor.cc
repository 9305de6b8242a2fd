// SPDX-License-Identifier: MIT
#include "organiser/party_editor.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "organiser/person_details.h"
#include "ui/application.h"
#include "ui/display_text.h"

namespace frostle {
namespace {

// Edits a party in a list, keeping the people as bytes in party_ and their displayable text in the
// rows of people_, one row for each person in the same order. An edit, paste or removal changes
// party_ and the list together, renumbers the named rows where needed and then calls changed_.
// Warnings come back through ShowProblems, which marks the rows and fills a second list whose
// entries lead back to the rows they concern. Row numbers are indexes into party_, so problems
// have to belong to the party as it stands.
enum PeopleColumn {
  kName,
  kHousehold,
  kEmail,
  kWishes,
  kBudget,
  kLine,
  kPeopleColumns
};
// Positions in the view, which follow the order in which SetUpColumns adds the columns and differ
// from the store's: the name is column 0 of the store but 2 of the view, after the line and the
// sign. Adding or moving a column means changing both places.
enum PeopleViewColumn {
  kLineView,
  kSignView,
  kNameView,
  kHouseholdView,
  kEmailView,
  kWishesView,
  kBudgetView
};
enum WarningColumn { kWarningLines, kWarningText, kWarningColumns };
enum WarningViewColumn { kLinesView, kTextView };
// Narrowest the texts of a column get, in characters.
constexpr int kNarrowest = 8;
// Most warnings shown in the list without scrolling.
constexpr int kWarningsShown = 4;

// text, unless it is what bytes show as: then bytes, which may not be
// UTF-8 and which the user did not change.
std::string Edited(const std::string& text, const std::string& bytes) {
  return text == DisplayText(bytes) ? bytes : text;
}

}  // namespace

PartyEditor::PartyEditor(const Widgets& widgets, Changed changed)
    : people_(widgets.people, kPeopleColumns),
      warnings_(widgets.warnings, kWarningColumns),
      warnings_box_(widgets.warnings_box),
      changed_(std::move(changed)) {
  SetUpColumns();
}

PartyEditor::~PartyEditor() {
  g_signal_handlers_disconnect_by_data(people_.widget(), this);
}

void PartyEditor::SetUpColumns() {
  people_.AddNumberColumn("Line", kLine);
  people_.AddSignColumn("", GTK_STOCK_DIALOG_WARNING, "Warning");
  people_.AddTextColumn(
      "Name", kName,
      [this](size_t row, const std::string& t) { NameEdited(row, t); });
  const struct {
    const char* title;
    int column;
    std::string Person::*field;
  } details[] = {{"Household", kHousehold, &Person::household},
                 {"E-mail", kEmail, &Person::email},
                 {"Wishes", kWishes, &Person::wishes},
                 {"Budget", kBudget, &Person::budget}};
  for (const auto& detail : details) {
    // Captures detail by copy, as the handler outlives the loop and the local array. The member
    // pointer lets one handler serve all four fields.
    people_.AddTextColumn(detail.title, detail.column,
                          [this, detail](size_t row, const std::string& text) {
                            DetailEdited(row, detail.field, detail.column,
                                         text);
                          });
  }
  for (int view :
       {kNameView, kHouseholdView, kEmailView, kWishesView, kBudgetView}) {
    people_.Shorten(view, kNarrowest);
  }
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(people_.widget()),
                              GTK_SELECTION_MULTIPLE);
  g_signal_connect(people_.widget(), "key-press-event", G_CALLBACK(OnKey),
                   this);
  warnings_.AddNumberColumn("Lines", kWarningLines);
  warnings_.AddTextColumn("Warning", kWarningText);
  warnings_.Shorten(kTextView, kNarrowest);
  // The position in the warnings list is also the index into warned_rows_, so ListWarnings
  // replaces the two together.
  warnings_.OnActivated([this](size_t warning) {
    people_.Select(warned_rows_[warning]);
    Focus();
  });
}

// The values stand in the order of PeopleColumn, the line last. A row without a name gets no line,
// as the names file has none for it.
std::vector<std::string> PartyEditor::RowOf(const Person& person, size_t line) {
  return {DisplayText(person.name),
          DisplayText(person.household),
          DisplayText(person.email),
          DisplayText(person.wishes),
          DisplayText(person.budget),
          person.name.empty() ? "" : std::to_string(line)};
}

void PartyEditor::ShowParty() {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(party_.size());
  size_t line = 0;
  for (const Person& person : party_) {
    // The count moves on just for rows with a name: Anna, an empty row and Bert show 1, nothing
    // and 2.
    rows.push_back(RowOf(person, person.name.empty() ? line : ++line));
  }
  people_.Assign(rows);
}

void PartyEditor::Renumber() {
  size_t line = 0;
  for (size_t row = 0; row < party_.size(); ++row) {
    const std::string number =
        party_[row].name.empty() ? "" : std::to_string(++line);
    // Writes just the cells whose number changed, so the other rows of the store are left alone.
    if (people_.Get(row, kLine) != number) people_.Set(row, kLine, number);
  }
}

void PartyEditor::SetParty(Party party) {
  party_ = std::move(party);
  ShowParty();
}

void PartyEditor::Focus() {
  gtk_widget_grab_focus(GTK_WIDGET(people_.widget()));
}

void PartyEditor::ShowProblems(std::vector<RowProblem> problems) {
  // The draw's warnings, then those of the addresses, which it ignores.
  std::ranges::move(AddressProblems(party_), std::back_inserter(problems));
  MarkRows(problems);
  ListWarnings(problems);
}

void PartyEditor::MarkRows(const std::vector<RowProblem>& problems) {
  std::map<size_t, std::string> tooltips;
  for (const RowProblem& problem : problems) {
    for (size_t row : problem.rows) {
      // A row named by several problems collects their texts, one to a line, in the order of the
      // problems.
      std::string& tooltip = tooltips[row];
      tooltip += (tooltip.empty() ? "" : "\n") + problem.text;
    }
  }
  // Goes through all rows, not just those with problems, so that a row whose problem is solved
  // loses its old mark.
  for (size_t row = 0; row < people_.Size(); ++row) {
    const auto found = tooltips.find(row);
    const bool problem = found != tooltips.end();
    const std::string tooltip = problem ? DisplayText(found->second) : "";
    if (people_.MarkOf(row) != tooltip) people_.Mark(row, tooltip);
  }
}

void PartyEditor::ListWarnings(const std::vector<RowProblem>& problems) {
  std::vector<std::vector<size_t>> warned;
  std::vector<std::vector<std::string>> rows;
  for (const RowProblem& problem : problems) {
    std::string lines;
    for (size_t row : problem.rows) {
      // Takes the numbers from the list itself: for Anna, Bert, an empty row and Anna, the rows 0
      // and 3 show as \"1, 3\". The list has to be numbered by then.
      lines += (lines.empty() ? "" : ", ") + people_.Get(row, kLine);
    }
    rows.push_back({lines, DisplayText(problem.text)});
    warned.push_back(problem.rows);
  }
  // The same warnings again keep their place in the list.
  bool same = warned == warned_rows_ && rows.size() == warnings_.Size();
  for (size_t k = 0; same && k < rows.size(); ++k) {
    same = warnings_.Get(k, kWarningText) == rows[k][kWarningText];
  }
  if (same) return;
  warned_rows_ = std::move(warned);
  warnings_.Assign(rows);
  gtk_widget_set_visible(warnings_box_, !rows.empty());
  // An empty list has no first row to select, so its box is just hidden.
  if (rows.empty()) return;
  warnings_.FitRows(std::min<int>(rows.size(), kWarningsShown));
  // Ready for the arrow keys at the first warning.
  warnings_.Select(std::vector<size_t>{0});
}

void PartyEditor::Add() {
  party_.push_back({});
  // The 0 does not show: the name is still empty, so RowOf leaves the line blank. NameEdited
  // numbers the row once it has a name.
  people_.Append(RowOf(party_.back(), 0));
  changed_();
  people_.StartEditing(party_.size() - 1, kNameView);
}

void PartyEditor::Remove() {
  const std::vector<size_t> rows = people_.SelectedOrCursor();
  if (rows.empty()) return;
  // Goes from the last row to the first, because erasing a row moves those after it: with rows 1
  // and 3 chosen, erasing 1 first would turn 3 into 2.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    party_.erase(party_.begin() + *row);
    people_.Remove(*row);
  }
  // Selects what moved into the first gap, or the last row if nothing did: removing rows 3 and 4
  // of five leaves three, so row 2 is selected. An empty party has nothing to select.
  if (!party_.empty())
    people_.Select(std::min(rows.front(), party_.size() - 1));
  Renumber();
  changed_();
}

void PartyEditor::InsertNames(size_t row,
                              const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Row goes up with each name, so the names keep their order; row may equal the party's size,
    // which appends. The position is worked out from begin() again each time, since an insertion
    // can move the storage.
    party_.insert(party_.begin() + row++, Person{.name = name});
  }
  ShowParty();
  changed_();
}

void PartyEditor::NameEdited(size_t row, const std::string& text) {
  if (row >= party_.size()) return;
  std::vector<std::string> names = NamesInText(text);
  if (names.size() > 1) {
    // Several lines pasted into one name: one person each.
    party_[row].name = names.front();
    // Rebuilds the list, which also shows the new name of this row, and calls changed_ once for
    // the whole paste.
    InsertNames(row + 1, {names.begin() + 1, names.end()});
    return;
  }
  // Text without a name empties the name but keeps the person's row and other details.
  const std::string name =
      names.empty() ? "" : Edited(names.front(), party_[row].name);
  if (name == party_[row].name) return;
  party_[row].name = name;
  people_.Set(row, kName, DisplayText(name));
  // A name that was emptied or filled in shifts the lines of all rows after it.
  Renumber();
  changed_();
}

void PartyEditor::DetailEdited(size_t row, std::string Person::*field,
                               int column, const std::string& text) {
  if (row >= party_.size()) return;
  std::string& cell = party_[row].*field;
  const std::string detail = Edited(std::string(TrimBlanks(text)), cell);
  // Leaving a cell as it was does not count as a change, so changed_ is not called.
  if (detail == cell) return;
  cell = detail;
  people_.Set(row, column, DisplayText(detail));
  changed_();
}

gboolean PartyEditor::OnKey(GtkWidget*, GdkEventKey* key, gpointer self) {
  bool handled = false;
  Dispatch([&] { handled = static_cast<PartyEditor*>(self)->Key(*key); });
  // True tells GTK to stop handling the key; false lets the list go on with it.
  return handled;
}

bool PartyEditor::Key(const GdkEventKey& key) {
  const bool control = key.state & GDK_CONTROL_MASK;
  if (key.keyval == GDK_Delete && !control) {
    Remove();
    return true;
  }
  // With Shift or Caps Lock the key arrives as a capital V, so both are accepted.
  if (control && (key.keyval == GDK_v || key.keyval == GDK_V)) {
    Paste();
    return true;
  }
  return false;
}

void PartyEditor::Paste() {
  GtkClipboard* clipboard = gtk_widget_get_clipboard(
      GTK_WIDGET(people_.widget()), GDK_SELECTION_CLIPBOARD);
  // The text arrives later, perhaps when the editor is gone, so the callback gets a weak pointer
  // instead of this. It lies on the heap because GTK passes on a bare pointer.
  gtk_clipboard_request_text(clipboard, OnPasteText,
                             new std::weak_ptr<PartyEditor*>(self_));
}

void PartyEditor::OnPasteText(GtkClipboard*, const gchar* text,
                              gpointer editor) {
  // Takes over what Paste allocated, so it is freed on each way out, also when there is no text.
  const std::unique_ptr<std::weak_ptr<PartyEditor*>> weak(
      static_cast<std::weak_ptr<PartyEditor*>*>(editor));
  const std::shared_ptr<PartyEditor*> self = weak->lock();
  // The list may have become busy meanwhile: the paste is then dropped.
  if (!text || !self ||
      !gtk_widget_is_sensitive(GTK_WIDGET((*self)->people_.widget()))) {
    return;
  }
  Dispatch([&] {
    PartyEditor& party_editor = **self;
    // The selection counts as it is when the text arrives. With rows 1 and 4 selected the names go
    // in at row 5; with none, at the end.
    const std::vector<size_t> selected = party_editor.people_.Selected();
    party_editor.InsertNames(
        selected.empty() ? party_editor.party_.size() : selected.back() + 1,
        NamesInText(text));
  });
}

}  // namespace frostle
