// SPDX-License-Identifier: MIT
#include "organiser/rules_panel.h"

#include <gdk/gdkkeysyms.h>

#include <optional>

#include "organiser/kept_apart_dialog.h"
#include "ui/application.h"
#include "ui/display_text.h"

namespace frostle {

// Keeps the rules of a draw that are edited in the window: earlier results files, single pairs
// kept apart and two check boxes. Show loads them from the settings, Fill writes them back, and
// Options gives the draw what is in force. The two vectors hold the real values and the list views
// only their display text, row for row, so both must change together. Edits made by the user end
// in the host's RulesChanged.
RulesPanel::RulesPanel(RulesHost& host, RulesControls controls)
    : host_(host),
      controls_(controls),
      avoid_(controls.avoid, 1),
      kept_apart_(controls.kept_apart, 1) {
  avoid_dialog_.SetTitle("Add an Earlier Results File");
  avoid_dialog_.SetFilter("Text files (*.txt)|*.txt|All files|*");
  avoid_.AddTextColumn("File", 0);
  kept_apart_.AddTextColumn("Pair", 0);
  g_signal_connect(kept_apart_.widget(), "key-press-event",
                   G_CALLBACK(OnKeptApartKey), this);
}

RulesPanel::~RulesPanel() {
  // The handler was connected with this as its data, so a key press after the panel is gone would
  // reach a dead object.
  g_signal_handlers_disconnect_by_data(kept_apart_.widget(), this);
}

DrawOptions RulesPanel::Options() const {
  DrawOptions options;
  // With the box off the draw gets no files, though the list stays. Fill saves the files either
  // way, so ticking the box again brings them back.
  if (gtk_toggle_button_get_active(controls_.avoid_check)) {
    options.avoid_files = avoid_files_;
  }
  options.no_mutual = gtk_toggle_button_get_active(controls_.no_mutual_check);
  options.kept_apart = kept_apart_pairs_;
  return options;
}

void RulesPanel::Show(const PartySettings& settings) {
  avoid_files_ = settings.earlier_results;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& file : avoid_files_) {
    rows.push_back({DisplayText(file)});
  }
  avoid_.Assign(rows);
  kept_apart_pairs_ = settings.kept_apart;
  ShowKeptApart();
  // The boxes come after the lists because setting one to a new state emits its toggled signal,
  // and a handler that asks for Options then finds the new files and pairs.
  gtk_toggle_button_set_active(controls_.avoid_check,
                               settings.avoid_earlier_results);
  gtk_toggle_button_set_active(controls_.no_mutual_check, settings.no_mutual);
}

void RulesPanel::Fill(PartySettings& settings) const {
  settings.no_mutual = gtk_toggle_button_get_active(controls_.no_mutual_check);
  settings.avoid_earlier_results =
      gtk_toggle_button_get_active(controls_.avoid_check);
  settings.earlier_results = avoid_files_;
  settings.kept_apart = kept_apart_pairs_;
}

void RulesPanel::OptionToggled(GtkWidget*) { host_.RulesChanged(); }

void RulesPanel::AddAvoidClick(GtkWidget*) {
  avoid_dialog_.SetFolder(host_.HostFolder());
  if (!avoid_dialog_.Execute(host_.HostWindow())) return;
  const std::string path = avoid_dialog_.FileName();
  // An empty string means that the file can be used. The check comes before either list changes,
  // so a refused file leaves no trace.
  const std::string error = CheckAvoidFile(path);
  if (!error.empty()) {
    host_.Warn(error, "Cannot Use the File");
    return;
  }
  avoid_files_.push_back(path);
  avoid_.Append({DisplayText(path)});
  // Adding a file says what the option is for.
  if (gtk_toggle_button_get_active(controls_.avoid_check)) {
    host_.RulesChanged();
  } else {
    // GTK emits toggled when the box changes state, so the host is left to hear of it that way.
    // When the box is on already no signal would come, hence the direct call above.
    gtk_toggle_button_set_active(controls_.avoid_check, TRUE);
  }
}

void RulesPanel::RemoveAvoidClick(GtkWidget*) {
  const std::vector<size_t> rows = avoid_.Selected();
  if (rows.empty()) return;
  // The row number serves as the index into avoid_files_, which holds only while the view keeps
  // the vector's order. With several rows selected, just the first goes.
  avoid_files_.erase(avoid_files_.begin() + rows.front());
  avoid_.Remove(rows.front());
  host_.RulesChanged();
}

void RulesPanel::ExcludePairClick(GtkWidget*) {
  std::optional<KeptApart> pair =
      AskForAPairKeptApart(host_.HostWindow(), host_.HostParty());
  if (!pair) return;
  kept_apart_pairs_.push_back(std::move(*pair));
  ShowKeptApart();
  host_.RulesChanged();
}

void RulesPanel::ShowKeptApart() {
  std::vector<std::vector<std::string>> rows;
  for (const KeptApart& pair : kept_apart_pairs_) {
    rows.push_back(
        {DisplayText(pair.giver) + " \u2192 " + DisplayText(pair.receiver)});
  }
  kept_apart_.Assign(rows);
}

gboolean RulesPanel::OnKeptApartKey(GtkWidget*, GdkEventKey* key,
                                    gpointer self) {
  bool handled = false;
  // handled starts as false, so the key goes on to GTK's other handlers unless KeptApartKey says
  // that it took it.
  Dispatch(
      [&] { handled = static_cast<RulesPanel*>(self)->KeptApartKey(*key); });
  return handled;
}

bool RulesPanel::KeptApartKey(const GdkEventKey& key) {
  const std::vector<size_t> rows = kept_apart_.SelectedOrCursor();
  // Other keys, and Delete with no row to act on, are left to GTK.
  if (key.keyval != GDK_Delete || rows.empty()) return false;
  kept_apart_pairs_.erase(kept_apart_pairs_.begin() + rows.front());
  kept_apart_.Remove(rows.front());
  host_.RulesChanged();
  return true;
}

}  // namespace frostle
