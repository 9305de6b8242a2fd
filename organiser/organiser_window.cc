// SPDX-License-Identifier: MIT
#include "organiser/organiser_window.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <map>
#include <optional>
#include <span>

#include "draw/io_error.h"
#include "draw/name_lists.h"
#include "draw/random_source.h"
#include "draw/results_file.h"
#include "draw/version.h"
#include "names/quote.h"
#include "organiser/draw_command.h"
#include "organiser/draw_output.h"
#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#include "slips/slip_pages.h"
#include "ui/print_operation.h"
#endif
#include "ui/application.h"
#include "ui/display_text.h"
#include "ui/message_box.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

constexpr char kTitle[] = "Secret Santa Organiser";
enum PeopleColumn { kName, kHousehold, kIcon, kTooltip, kPeopleColumns };
constexpr int kNameViewColumn = 1;

// The name a path ends in.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// text, unless it is what bytes show as: then bytes, which may not be
// UTF-8 and which the user did not change.
std::string Edited(const std::string& text, const std::string& bytes) {
  return text == DisplayText(bytes) ? bytes : text;
}

}  // namespace

void RegisterOrganiserWindow() {
  RegisterResource("OrganiserWindow", "FORMDATA",
                   "/org/frostle/Organiser/organiser_window.ui");
}

OrganiserWindow::OrganiserWindow()
    : Form("OrganiserWindow", "OrganiserWindow"),
      people_(Find<GtkTreeView>("LstPeople"), kPeopleColumns),
      avoid_(Find<GtkTreeView>("LstAvoid"), 1),
      avoid_check_(Find<GtkToggleButton>("ChkAvoid")),
      no_mutual_check_(Find<GtkToggleButton>("ChkNoMutual")),
      drawn_label_(Find<GtkLabel>("LblDrawn")),
      note_(Find<GtkEntry>("EdtNote")),
      status_(Find<GtkStatusbar>("StatusBar1")),
      after_draw_{
          Find<GtkWidget>("BtnSaveSlips"), Find<GtkWidget>("BtnSavePairs"),
          Find<GtkWidget>("MnuSaveSlips"), Find<GtkWidget>("MnuSavePairs")},
      printing_{Find<GtkWidget>("BtnPrint"), Find<GtkWidget>("MnuPrint"),
                Find<GtkWidget>("BtnSavePdf"), Find<GtkWidget>("MnuSavePdf")},
      drawing_{Find<GtkWidget>("BtnDraw"), Find<GtkWidget>("MnuDraw"),
               Find<GtkWidget>("BtnUpdate"), Find<GtkWidget>("MnuUpdate")},
      save_dialog_(SaveDialog::Kind::kFile, "Save the Party"),
      pairs_dialog_(SaveDialog::Kind::kFile, "Save the Pairs"),
      slips_dialog_(SaveDialog::Kind::kFolder, "Save Slips to a New Folder"),
      pdf_dialog_(SaveDialog::Kind::kFile, "Save Slip Pages as a PDF"),
      checker_([this](const PartyCheck& check) {
        Dispatch([&] { ShowCheck(check); });
      }) {
  open_dialog_.SetTitle("Open a Names File");
  open_dialog_.SetFilter("Text files (*.txt)|*.txt|All files|*");
  avoid_dialog_.SetTitle("Add an Earlier Results File");
  avoid_dialog_.SetFilter("Text files (*.txt)|*.txt|All files|*");
  earlier_dialog_.SetTitle("Update an Earlier Draw");
  earlier_dialog_.SetFilter("Text files (*.txt)|*.txt|All files|*");
  if (!FROSTLE_HAVE_PRINT) {
    // Built without printing: nothing offers it.
    for (GtkWidget* control : printing_) gtk_widget_hide(control);
  } else {
    after_draw_.insert(after_draw_.end(), printing_.begin(), printing_.end());
  }
  SetUpLists();
  BindHandlers();
  UpdateTitle();
  Recheck();
  gtk_widget_grab_focus(GTK_WIDGET(people_.widget()));
}

void OrganiserWindow::BindHandlers() {
  using Member = void (OrganiserWindow::*)(GtkWidget*);
  std::map<std::string, Handler> handlers;
  for (const auto& [name, member] :
       std::initializer_list<std::pair<const char*, Member>>{
           {"AddClick", &OrganiserWindow::AddClick},
           {"RemoveClick", &OrganiserWindow::RemoveClick},
           {"OpenClick", &OrganiserWindow::OpenClick},
           {"SaveClick", &OrganiserWindow::SaveClick},
           {"SaveAsClick", &OrganiserWindow::SaveAsClick},
           {"QuitClick", &OrganiserWindow::QuitClick},
           {"OptionToggled", &OrganiserWindow::OptionToggled},
           {"AddAvoidClick", &OrganiserWindow::AddAvoidClick},
           {"RemoveAvoidClick", &OrganiserWindow::RemoveAvoidClick},
           {"DrawClick", &OrganiserWindow::DrawClick},
           {"UpdateClick", &OrganiserWindow::UpdateClick},
           {"PrintClick", &OrganiserWindow::PrintClick},
           {"SaveSlipsClick", &OrganiserWindow::SaveSlipsClick},
           {"SavePairsClick", &OrganiserWindow::SavePairsClick},
           {"SavePdfClick", &OrganiserWindow::SavePdfClick},
           {"AboutClick", &OrganiserWindow::AboutClick}}) {
    handlers[name] = [this, member = member](GtkWidget* sender) {
      (this->*member)(sender);
    };
  }
  BindEvents(handlers);
}

void OrganiserWindow::SetUpLists() {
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
  g_signal_connect(people_.widget(), "key-press-event", G_CALLBACK(OnPeopleKey),
                   this);
  avoid_.AddTextColumn("File", 0);
}

std::vector<std::string> OrganiserWindow::RowOf(const Person& person) {
  return {DisplayText(person.name), DisplayText(person.household)};
}

void OrganiserWindow::ShowParty() {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(party_.size());
  for (const Person& person : party_) rows.push_back(RowOf(person));
  people_.Assign(rows);
}

void OrganiserWindow::PartyChanged() {
  changed_ = true;
  UpdateTitle();
  Recheck();
}

DrawOptions OrganiserWindow::Options() const {
  DrawOptions options;
  if (gtk_toggle_button_get_active(avoid_check_)) {
    options.avoid_files = avoid_files_;
  }
  options.no_mutual = gtk_toggle_button_get_active(no_mutual_check_);
  options.kept_apart = settings_.kept_apart;
  return options;
}

PartySettings OrganiserWindow::Settings() const {
  PartySettings settings = settings_;
  settings.no_mutual = gtk_toggle_button_get_active(no_mutual_check_);
  settings.avoid_earlier_results = gtk_toggle_button_get_active(avoid_check_);
  settings.earlier_results = avoid_files_;
  settings.note = note_.Text();
  return settings;
}

void OrganiserWindow::Recheck() {
  // A draw decides again what the check decides, on this thread: it waits
  // for the check to find a draw possible.
  for (GtkWidget* control : drawing_) gtk_widget_set_sensitive(control, FALSE);
  status_.SetSimpleText("Checking the party...");
  checker_.Check(party_, Options(), NamesPath());
}

void OrganiserWindow::ShowCheck(const PartyCheck& check) {
  std::map<size_t, std::string> tooltips;
  for (const RowProblem& problem : check.problems) {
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
  status_.SetSimpleText(check.verdict);
  for (GtkWidget* control : drawing_) {
    gtk_widget_set_sensitive(control, check.possible);
  }
}

void OrganiserWindow::UpdateTitle() {
  const std::string name = path_.empty() ? "New party" : BaseName(path_);
  const std::string title =
      (changed_ ? "*" : "") + DisplayText(name) + " - " + kTitle;
  gtk_window_set_title(Window(), title.c_str());
}

std::string OrganiserWindow::Folder() const {
  const size_t slash = path_.rfind('/');
  return slash == std::string::npos ? "" : path_.substr(0, slash + 1);
}

void OrganiserWindow::Warn(const std::string& text, const char* caption) {
  RunMessageBox(Window(), text, caption, BoxIcon::Warning, BoxButtons::Ok);
}

bool OrganiserWindow::MayDiscard(const char* action) {
  std::string what;
  if (changed_) what = "The party has changes that are not saved.";
  if (!drawn_saved_) {
    what += std::string(what.empty() ? "" : " ") +
            "The draw is not saved: neither its pairs nor its slips.";
  }
  if (what.empty()) return true;
  return RunMessageBox(Window(), what + "\n\n" + action + " all the same?",
                       kTitle, BoxIcon::Warning, BoxButtons::OkCancel);
}

bool OrganiserWindow::CloseQuery() { return MayDiscard("Close"); }

void OrganiserWindow::OpenFile(const std::string& path) {
  OpenedParty opened = OpenParty(path);
  if (!opened.error.empty()) {
    Warn(opened.error, "Cannot Open the Party");
    return;
  }
  party_ = std::move(opened.party);
  settings_ = std::move(opened.settings);
  avoid_files_ = settings_.earlier_results;
  std::vector<std::vector<std::string>> avoid_rows;
  for (const std::string& file : avoid_files_) {
    avoid_rows.push_back({DisplayText(file)});
  }
  avoid_.Assign(avoid_rows);
  gtk_toggle_button_set_active(avoid_check_, settings_.avoid_earlier_results);
  gtk_toggle_button_set_active(no_mutual_check_, settings_.no_mutual);
  note_.SetText(settings_.note);
  path_ = path;
  changed_ = false;
  ShowParty();
  UpdateTitle();
  Recheck();
  if (!opened.warnings.empty()) {
    std::string text;
    for (const std::string& warning : opened.warnings) text += warning + "\n";
    text.pop_back();
    Warn(text, "Households");
  }
}

void OrganiserWindow::AddClick(GtkWidget*) {
  party_.push_back({});
  people_.Append(RowOf(party_.back()));
  PartyChanged();
  people_.StartEditing(party_.size() - 1, kNameViewColumn);
}

void OrganiserWindow::RemoveClick(GtkWidget*) {
  const std::vector<size_t> rows = people_.SelectedOrCursor();
  if (rows.empty()) return;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    party_.erase(party_.begin() + *row);
    people_.Remove(*row);
  }
  if (!party_.empty())
    people_.Select(std::min(rows.front(), party_.size() - 1));
  PartyChanged();
}

void OrganiserWindow::InsertNames(size_t row,
                                  const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    party_.insert(party_.begin() + row++, Person{name, ""});
  }
  ShowParty();
  PartyChanged();
}

void OrganiserWindow::NameEdited(size_t row, const std::string& text) {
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
  PartyChanged();
}

void OrganiserWindow::HouseholdEdited(size_t row, const std::string& text) {
  if (row >= party_.size()) return;
  const std::string household =
      Edited(std::string(TrimBlanks(text)), party_[row].household);
  if (household == party_[row].household) return;
  party_[row].household = household;
  people_.Set(row, kHousehold, DisplayText(household));
  PartyChanged();
}

gboolean OrganiserWindow::OnPeopleKey(GtkWidget*, GdkEventKey* key,
                                      gpointer self) {
  bool handled = false;
  Dispatch(
      [&] { handled = static_cast<OrganiserWindow*>(self)->PeopleKey(*key); });
  return handled;
}

bool OrganiserWindow::PeopleKey(const GdkEventKey& key) {
  const bool control = key.state & GDK_CONTROL_MASK;
  if (key.keyval == GDK_Delete && !control) {
    RemoveClick(nullptr);
    return true;
  }
  if (control && (key.keyval == GDK_v || key.keyval == GDK_V)) {
    PasteNames();
    return true;
  }
  return false;
}

void OrganiserWindow::PasteNames() {
  GtkClipboard* clipboard =
      gtk_widget_get_clipboard(GTK_WIDGET(Window()), GDK_SELECTION_CLIPBOARD);
  const GCharPtr text(gtk_clipboard_wait_for_text(clipboard));
  if (!text) return;
  const std::vector<size_t> selected = people_.Selected();
  InsertNames(selected.empty() ? party_.size() : selected.back() + 1,
              NamesInText(text.get()));
}

void OrganiserWindow::OpenClick(GtkWidget*) {
  if (!MayDiscard("Open another party")) return;
  open_dialog_.SetFolder(Folder());
  if (open_dialog_.Execute(Window())) OpenFile(open_dialog_.FileName());
}

bool OrganiserWindow::SaveTo(const std::string& path) {
  const std::string error = SaveParty(path, party_, Settings());
  if (!error.empty()) {
    Warn(error, "Cannot Save the Party");
    return false;
  }
  path_ = path;
  changed_ = false;
  UpdateTitle();
  status_.SetSimpleText("Saved the party to " + Quoted(path) + ".");
  return true;
}

void OrganiserWindow::SaveClick(GtkWidget* sender) {
  if (path_.empty()) {
    SaveAsClick(sender);
  } else {
    SaveTo(path_);
  }
}

void OrganiserWindow::SaveAsClick(GtkWidget*) {
  if (save_dialog_.Execute(Window(), Folder(),
                           path_.empty() ? "party.txt" : BaseName(path_))) {
    SaveTo(save_dialog_.FileName());
  }
}

void OrganiserWindow::QuitClick(GtkWidget*) {
  if (CloseQuery()) Close();
}

void OrganiserWindow::OptionToggled(GtkWidget*) { Recheck(); }

void OrganiserWindow::AddAvoidClick(GtkWidget*) {
  avoid_dialog_.SetFolder(Folder());
  if (!avoid_dialog_.Execute(Window())) return;
  const std::string path = avoid_dialog_.FileName();
  const std::string error = CheckAvoidFile(path);
  if (!error.empty()) {
    Warn(error, "Cannot Use the File");
    return;
  }
  avoid_files_.push_back(path);
  avoid_.Append({DisplayText(path)});
  // Adding a file says what the option is for.
  if (gtk_toggle_button_get_active(avoid_check_)) {
    Recheck();
  } else {
    gtk_toggle_button_set_active(avoid_check_, TRUE);
  }
}

void OrganiserWindow::RemoveAvoidClick(GtkWidget*) {
  const std::vector<size_t> rows = avoid_.Selected();
  if (rows.empty()) return;
  avoid_files_.erase(avoid_files_.begin() + rows.front());
  avoid_.Remove(rows.front());
  Recheck();
}

std::string OrganiserWindow::NamesPath() const {
  return path_.empty() ? "party.txt" : path_;
}

void OrganiserWindow::SetDrawn(std::unique_ptr<DrawnParty> drawn) {
  drawn_ = std::move(drawn);
  drawn_saved_ = false;
  for (GtkWidget* control : after_draw_) {
    gtk_widget_set_sensitive(control, TRUE);
  }
  std::string done =
      "Drawn for " + std::to_string(drawn_->senders.size()) + " people.";
  if (!drawn_->updated_from.empty()) {
    done = "Updated for " + std::to_string(drawn_->senders.size()) +
           " people: " + NewSlips(*drawn_);
  }
  std::string text =
      done + " The same draw again: " + SameDrawCommand(NamesPath(), *drawn_);
  if (path_.empty() || changed_) text += " (once the party is saved)";
  gtk_label_set_text(drawn_label_, DisplayText(text).c_str());
  status_.SetSimpleText(done);
}

void OrganiserWindow::DrawClick(GtkWidget*) {
  if (!drawn_saved_ && !MayDiscard("Draw again")) return;
  std::string error;
  std::unique_ptr<DrawnParty> drawn =
      DrawParty(party_, Options(), SystemSeed(), &error);
  if (!drawn) {
    Warn(error, "No Draw");
    return;
  }
  SetDrawn(std::move(drawn));
}

void OrganiserWindow::UpdateClick(GtkWidget*) {
  if (!drawn_saved_ && !MayDiscard("Update an earlier draw")) return;
  earlier_dialog_.SetFolder(Folder());
  if (!earlier_dialog_.Execute(Window())) return;
  std::string error;
  std::unique_ptr<DrawnParty> drawn = UpdateParty(
      party_, Options(), earlier_dialog_.FileName(), SystemSeed(), &error);
  if (!drawn) {
    Warn(error, "No Update");
    return;
  }
  SetDrawn(std::move(drawn));
}

void OrganiserWindow::PrintClick(GtkWidget*) {
#if FROSTLE_HAVE_PRINT
  if (!drawn_) return;
  std::vector<SlipNames> slips;
  slips.reserve(drawn_->senders.size());
  int32_t i = 0;
  for (NameRef sender : drawn_->senders) {
    slips.push_back({drawn_->senders.Name(sender),
                     drawn_->senders.Name(drawn_->receivers[i++])});
  }
  const std::string note = note_.Text();
  std::optional<SlipLayout> layout;
  std::optional<SlipPrinter> printer;
  PrintOperation print(
      [&](double width, double height) {
        layout.emplace(width, height);
        printer.emplace(*layout, note);
        return static_cast<int>(layout->PageCount(slips.size()));
      },
      [&](cairo_t* cr, int page) {
        printer->DrawPage(
            cr, layout->SlipsOnPage(std::span<const SlipNames>(slips), page));
      });
  const Paper paper = SystemPaper();
  print.SetPaper(paper.name, paper.width, paper.height);
  // Tests print to a file of their choosing through the dialog.
  if (const char* file = g_getenv("FROSTLE_ORGANISER_PRINT_TO")) {
    print.SetPrintToFile(file);
  }
  if (!print.Run(Window())) return;
  drawn_saved_ = true;
  status_.SetSimpleText("Printed " + std::to_string(slips.size()) + " slips.");
#endif
}

void OrganiserWindow::SavePairsClick(GtkWidget*) {
  if (!drawn_) return;
  const std::string name = std::string(ResultsPrefix) +
                           (path_.empty() ? "party.txt" : BaseName(path_));
  if (!pairs_dialog_.Execute(Window(), Folder(), name)) return;
  std::vector<std::string> kept = avoid_files_;
  if (!path_.empty()) kept.push_back(path_);
  const std::string path = pairs_dialog_.FileName();
  const std::string error = SavePairs(path, *drawn_, kept);
  if (!error.empty()) {
    Warn(error, "Cannot Save the Pairs");
    return;
  }
  drawn_saved_ = true;
  status_.SetSimpleText("Saved the pairs to " + Quoted(path) + ".");
}

void OrganiserWindow::SavePdfClick(GtkWidget*) {
#if FROSTLE_HAVE_PRINT
  if (!drawn_ || !pdf_dialog_.Execute(Window(), Folder(), "slips.pdf")) return;
  std::vector<std::string> kept = avoid_files_;
  if (!path_.empty()) kept.push_back(path_);
  const std::string path = pdf_dialog_.FileName();
  const std::string error =
      SaveSlipsPdf(path, *drawn_, SystemPaper(), note_.Text(), kept);
  if (!error.empty()) {
    Warn(error, "Cannot Save the Slips");
    return;
  }
  drawn_saved_ = true;
  status_.SetSimpleText("Saved " + std::to_string(drawn_->senders.size()) +
                        " printed slips to " + Quoted(path) + ".");
#endif
}

void OrganiserWindow::SaveSlipsClick(GtkWidget*) {
  if (!drawn_ || !slips_dialog_.Execute(Window(), Folder(), "slips")) return;
  const std::string path = slips_dialog_.FileName();
  const std::string error = SaveSlips(path, *drawn_, note_.Text());
  if (!error.empty()) {
    Warn(error, "Cannot Save the Slips");
    return;
  }
  drawn_saved_ = true;
  status_.SetSimpleText("Saved " + std::to_string(SlipCount(*drawn_)) +
                        " slips to " + Quoted(path) + ".");
}

void OrganiserWindow::AboutClick(GtkWidget*) {
  RunMessageBox(Window(),
                "Secret Santa Organiser\n"
                "    Households, last year's pairs and private slips.\n"
                "\n"
                "Version " FROSTLE_VERSION
                "\n"
                "\n"
                "Copyright (C) 2026 the Frostle It 2 developers",
                "About Secret Santa Organiser", BoxIcon::Information,
                BoxButtons::Ok);
}

}  // namespace frostle
