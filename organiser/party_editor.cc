// SPDX-License-Identifier: MIT
#include "organiser/party_editor.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <map>

#include "ui/application.h"
#include "ui/display_text.h"

namespace frostle {
namespace {

enum PeopleColumn { kName, kHousehold, kIcon, kTooltip, kPeopleColumns };
constexpr int kNameViewColumn = 1;

// text, unless it is what bytes show as: then bytes, which may not be
// UTF-8 and which the user did not change.
std::string Edited(const std::string& text, const std::string& bytes) {
  return text == DisplayText(bytes) ? bytes : text;
}

}  // namespace

PartyEditor::PartyEditor(GtkTreeView* view, Changed changed)
    : people_(view, kPeopleColumns), changed_(std::move(changed)) {
  SetUpColumns();
}

PartyEditor::~PartyEditor() {
  g_signal_handlers_disconnect_by_data(people_.widget(), this);
}

void PartyEditor::SetUpColumns() {
  people_.AddIconColumn("", kIcon, kTooltip);
  people_.AddTextColumn(
      "Name", kName,
      [this](size_t row, const std::string& t) { NameEdited(row, t); });
  people_.AddTextColumn("Household", kHousehold,
                        [this](size_t row, const std::string& text) {
                          HouseholdEdited(row, text);
                        });
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(people_.widget()),
                              GTK_SELECTION_MULTIPLE);
  g_signal_connect(people_.widget(), "key-press-event", G_CALLBACK(OnKey),
                   this);
}

std::vector<std::string> PartyEditor::RowOf(const Person& person) {
  return {DisplayText(person.name), DisplayText(person.household)};
}

void PartyEditor::ShowParty() {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(party_.size());
  for (const Person& person : party_) rows.push_back(RowOf(person));
  people_.Assign(rows);
}

void PartyEditor::SetParty(Party party) {
  party_ = std::move(party);
  ShowParty();
}

void PartyEditor::Focus() {
  gtk_widget_grab_focus(GTK_WIDGET(people_.widget()));
}

void PartyEditor::ShowProblems(const std::vector<RowProblem>& problems) {
  std::map<size_t, std::string> tooltips;
  for (const RowProblem& problem : problems) {
    for (size_t row : problem.rows) {
      std::string& tooltip = tooltips[row];
      tooltip += (tooltip.empty() ? "" : "\n") + problem.text;
    }
  }
  for (size_t row = 0; row < people_.Size(); ++row) {
    const auto found = tooltips.find(row);
    const bool problem = found != tooltips.end();
    const std::string tooltip = problem ? DisplayText(found->second) : "";
    // Only rows whose warning changes: a change ends editing the row.
    if (people_.Get(row, kTooltip) == tooltip) continue;
    people_.Set(row, kIcon, problem ? GTK_STOCK_DIALOG_WARNING : "");
    people_.Set(row, kTooltip, tooltip);
  }
}

void PartyEditor::Add() {
  party_.push_back({});
  people_.Append(RowOf(party_.back()));
  changed_();
  people_.StartEditing(party_.size() - 1, kNameViewColumn);
}

void PartyEditor::Remove() {
  const std::vector<size_t> rows = people_.SelectedOrCursor();
  if (rows.empty()) return;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    party_.erase(party_.begin() + *row);
    people_.Remove(*row);
  }
  if (!party_.empty())
    people_.Select(std::min(rows.front(), party_.size() - 1));
  changed_();
}

void PartyEditor::InsertNames(size_t row,
                              const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    party_.insert(party_.begin() + row++, Person{name, ""});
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
    InsertNames(row + 1, {names.begin() + 1, names.end()});
    return;
  }
  const std::string name =
      names.empty() ? "" : Edited(names.front(), party_[row].name);
  if (name == party_[row].name) return;
  party_[row].name = name;
  people_.Set(row, kName, DisplayText(name));
  changed_();
}

void PartyEditor::HouseholdEdited(size_t row, const std::string& text) {
  if (row >= party_.size()) return;
  const std::string household =
      Edited(std::string(TrimBlanks(text)), party_[row].household);
  if (household == party_[row].household) return;
  party_[row].household = household;
  people_.Set(row, kHousehold, DisplayText(household));
  changed_();
}

gboolean PartyEditor::OnKey(GtkWidget*, GdkEventKey* key, gpointer self) {
  bool handled = false;
  Dispatch([&] { handled = static_cast<PartyEditor*>(self)->Key(*key); });
  return handled;
}

bool PartyEditor::Key(const GdkEventKey& key) {
  const bool control = key.state & GDK_CONTROL_MASK;
  if (key.keyval == GDK_Delete && !control) {
    Remove();
    return true;
  }
  if (control && (key.keyval == GDK_v || key.keyval == GDK_V)) {
    Paste();
    return true;
  }
  return false;
}

void PartyEditor::Paste() {
  GtkClipboard* clipboard = gtk_widget_get_clipboard(
      GTK_WIDGET(people_.widget()), GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_request_text(clipboard, OnPasteText,
                             new std::weak_ptr<PartyEditor*>(self_));
}

void PartyEditor::OnPasteText(GtkClipboard*, const gchar* text,
                              gpointer editor) {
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
    const std::vector<size_t> selected = party_editor.people_.Selected();
    party_editor.InsertNames(
        selected.empty() ? party_editor.party_.size() : selected.back() + 1,
        NamesInText(text));
  });
}

}  // namespace frostle
