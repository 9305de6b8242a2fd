// SPDX-License-Identifier: MIT
#include "organiser/organiser_window.h"

#include <gdk/gdkkeysyms.h>

#include <map>

#include "draw/version.h"
#include "names/quote.h"
#include "organiser/columns_dialog.h"
#include "ui/application.h"
#include "ui/display_text.h"
#include "ui/message_box.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

// Runs the window in which a party is edited, checked, drawn and saved. A change to the people or
// the rules ends in Recheck, which turns the draw controls off and asks checker_ for a verdict;
// ShowCheck takes the answer and turns them on again if a draw is possible. Saving goes through
// RunInBackground, which holds the editing controls insensitive until task_ reports the end.
// path_, settings_ and changed_ tell how the window stands to the file on disk, and OpenFile and
// SaveTo bring them into step with it. Running work owns the status line; otherwise it shows the
// latest verdict.
constexpr char kTitle[] = "Secret Santa Organiser";
// The name a path ends in.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "/home/anna/party.txt" gives "party.txt"; a path that ends in a slash gives "".
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds to handlers, by the names of the window's description, the members
// of target that handle its events.
template <typename T>
void AddHandlers(
    std::map<std::string, Form::Handler>& handlers, T& target,
    std::initializer_list<std::pair<const char*, void (T::*)(GtkWidget*)>>
        members) {
  for (const auto& [name, member] : members) {
    // The member pointer is copied into the handler but target is held by reference, so target
    // must live as long as the handlers can be called. A name added twice keeps the later handler.
    handlers[name] = [&target, member = member](GtkWidget* sender) {
      (target.*member)(sender);
    };
  }
}

}  // namespace

void RegisterOrganiserWindow() {
  RegisterResource("OrganiserWindow", "FORMDATA",
                   "/org/frostle/Organiser/organiser_window.ui");
}

// Members are built in the order the header declares them, after Form, whose Find they use. The
// panels receive *this as their host while later members such as path_ and task_ do not exist yet,
// so their constructors may keep the reference but must not call back through it.
OrganiserWindow::OrganiserWindow()
    : Form("OrganiserWindow", "OrganiserWindow"),
      editor_({Find<GtkTreeView>("LstPeople"), Find<GtkTreeView>("LstWarnings"),
               Find<GtkWidget>("WarningsBox")},
              [this] { PartyChanged(); }),
      panel_(
          *this,
          {Find<GtkLabel>("LblDrawn"),
           Find<GtkLabel>("LblSameDraw"),
           Find<GtkEntry>("EdtNote"),
           {Find<GtkWidget>("BtnSaveSlips"), Find<GtkWidget>("MnuSaveSlips"),
            Find<GtkWidget>("BtnHandRound"), Find<GtkWidget>("MnuHandRound")},
           {Find<GtkWidget>("BtnPrint"), Find<GtkWidget>("MnuPrint"),
            Find<GtkWidget>("BtnSavePdf"), Find<GtkWidget>("MnuSavePdf")},
           {Find<GtkWidget>("BtnSavePairs"), Find<GtkWidget>("MnuSavePairs")},
           {Find<GtkWidget>("BtnMail"), Find<GtkWidget>("MnuMail")}}),
      rules_(*this,
             {Find<GtkTreeView>("LstAvoid"), Find<GtkTreeView>("LstKeptApart"),
              Find<GtkToggleButton>("ChkAvoid"),
              Find<GtkToggleButton>("ChkNoMutual")}),
      status_(Find<GtkStatusbar>("StatusBar1")),
      progress_(Find<GtkProgressBar>("PrgWork")),
      cancel_(Find<GtkWidget>("BtnCancelWork")),
      verdict_(Find<GtkLabel>("LblVerdict")),
      drawing_{Find<GtkWidget>("BtnDraw"), Find<GtkWidget>("MnuDraw"),
               Find<GtkWidget>("BtnUpdate"), Find<GtkWidget>("MnuUpdate")},
      idle_{Find<GtkWidget>("LstPeople"),  Find<GtkWidget>("PeopleButtons"),
            Find<GtkWidget>("OptionsBox"), Find<GtkWidget>("MnuOpen"),
            Find<GtkWidget>("MnuSave"),    Find<GtkWidget>("MnuSaveAs"),
            Find<GtkWidget>("MnuDrawMenu")},
      save_dialog_(SaveDialog::Kind::kFile, "Save the Party"),
      checker_([this](const PartyCheck& check) {
        // The lambda refers to check instead of copying it, so it relies on being run before this
        // callback returns.
        Dispatch([&] { ShowCheck(check); });
      }),
      task_([this](double fraction) { ShowProgress(fraction); },
            [this] { SetBusy(false); }) {
  open_dialog_.SetTitle("Open a Party");
  open_dialog_.SetFilter(
      "Names Files and Party Tables|*.txt;*.csv;*.tsv|"
      "Party Tables (*.csv, *.tsv)|*.csv;*.tsv|Names Files (*.txt)|*.txt|"
      "All files|*");
  // Makes the bar's adjustment before a screen reader looks: the value it
  // reads, which it takes for none otherwise.
  gtk_progress_bar_set_fraction(progress_, 0);
  BindHandlers();
  // The steps that follow a change also set up the new window: the title becomes "New party -
  // Secret Santa Organiser", and checking the empty party gives the first verdict.
  UpdateTitle();
  Recheck();
  editor_.Focus();
}

// Gathers the handlers of the window and both panels in one map and binds them in one call. The
// keys are the names the window's description uses, so renaming one here means renaming it there.
void OrganiserWindow::BindHandlers() {
  std::map<std::string, Handler> handlers;
  AddHandlers(handlers, *this,
              {{"OpenClick", &OrganiserWindow::OpenClick},
               {"SaveClick", &OrganiserWindow::SaveClick},
               {"SaveAsClick", &OrganiserWindow::SaveAsClick},
               {"QuitClick", &OrganiserWindow::QuitClick},
               {"NoteChanged", &OrganiserWindow::NoteChanged},
               {"AboutClick", &OrganiserWindow::AboutClick},
               {"CancelWorkClick", &OrganiserWindow::CancelWorkClick}});
  AddHandlers(handlers, panel_,
              {{"DrawClick", &DrawPanel::DrawClick},
               {"UpdateClick", &DrawPanel::UpdateClick},
               {"PrintClick", &DrawPanel::PrintClick},
               {"SaveSlipsClick", &DrawPanel::SaveSlipsClick},
               {"SavePairsClick", &DrawPanel::SavePairsClick},
               {"SavePdfClick", &DrawPanel::SavePdfClick},
               {"HandRoundClick", &DrawPanel::HandRoundClick},
               {"MailClick", &DrawPanel::MailClick}});
  AddHandlers(handlers, rules_,
              {{"OptionToggled", &RulesPanel::OptionToggled},
               {"AddAvoidClick", &RulesPanel::AddAvoidClick},
               {"RemoveAvoidClick", &RulesPanel::RemoveAvoidClick},
               {"ExcludePairClick", &RulesPanel::ExcludePairClick}});
  handlers["AddClick"] = [this](GtkWidget*) { editor_.Add(); };
  handlers["RemoveClick"] = [this](GtkWidget*) { editor_.Remove(); };
  BindEvents(handlers);
}

// Marks the party without comparing it to the file, so an edit undone by hand still counts as a
// change.
void OrganiserWindow::PartyChanged() {
  changed_ = true;
  UpdateTitle();
  Recheck();
}

std::string OrganiserWindow::HostFolder() const {
  if (!path_.empty()) return Folder();
  // A new party goes where documents go, as in any editor.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  // GLib gives null where no documents folder is configured, and the home folder then stands in.
  // The slash is added to match what Folder returns: "/home/anna" becomes "/home/anna/".
  const std::string folder = documents ? documents : g_get_home_dir();
  return folder.ends_with('/') ? folder : folder + '/';
}

DrawOptions OrganiserWindow::HostOptions() const { return rules_.Options(); }

PartySettings OrganiserWindow::Settings() const {
  // Starting from settings_ carries values the window has no control for through a save. The lines
  // below lay over it what the user can change.
  PartySettings settings = settings_;
  rules_.Fill(settings);
  settings.note = panel_.Note();
  settings.mail = mail_;
  return settings;
}

void OrganiserWindow::Recheck() {
  panel_.PartyChanged();
  // A draw decides again what the check decides, on this thread: it waits
  // for the check to find a draw possible.
  for (GtkWidget* control : drawing_) gtk_widget_set_sensitive(control, FALSE);
  verdict_text_ = "Checking the party...";
  // This decision was made for the party before the change; dropping it keeps TakeDecided from
  // handing it to a draw of the new one.
  decided_.reset();
  if (!task_.Running()) status_.SetSimpleText(verdict_text_);
  // A party without a file is checked under the name that SaveAs will suggest for it.
  checker_.Check(editor_.party(), HostOptions(),
                 path_.empty() ? "party.txt" : path_);
}

void OrganiserWindow::ShowCheck(const PartyCheck& check) {
  editor_.ShowProblems(check.problems);
  verdict_text_ = check.verdict;
  // Kept until TakeDecided moves it out, so a decision is handed over once, or until Recheck drops
  // it.
  decided_ = check.decided;
  // The work that runs keeps the status line until it ends.
  if (!task_.Running()) status_.SetSimpleText(verdict_text_);
  // Why no draw is possible, whole, whatever the font: the status bar may
  // cut it.
  gtk_label_set_text(verdict_, DisplayText(check.verdict).c_str());
  gtk_widget_set_visible(GTK_WIDGET(verdict_), !check.possible);
  for (GtkWidget* control : drawing_) {
    gtk_widget_set_sensitive(control, check.possible);
  }
}

void OrganiserWindow::UpdateTitle() {
  const std::string name = path_.empty() ? "New party" : BaseName(path_);
  // A changed party at /home/anna/party.txt reads "*party.txt - Secret Santa Organiser".
  const std::string title =
      (changed_ ? "*" : "") + DisplayText(name) + " - " + kTitle;
  gtk_window_set_title(Window(), title.c_str());
}

std::string OrganiserWindow::Folder() const {
  const size_t slash = path_.rfind('/');
  // The slash stays, so a file name can be appended directly: "/home/anna/party.txt" gives
  // "/home/anna/". A path without a slash gives "", as a new party does.
  return slash == std::string::npos ? "" : path_.substr(0, slash + 1);
}

std::vector<std::string> OrganiserWindow::HostKeptFiles() const {
  std::vector<std::string> kept = rules_.earlier_results();
  if (!path_.empty()) kept.push_back(path_);
  return kept;
}

void OrganiserWindow::Say(const std::string& text) {
  status_.SetSimpleText(text);
}

void OrganiserWindow::Warn(const std::string& text, const char* caption) {
  RunMessageBox(Window(), text, caption, BoxIcon::Warning, BoxButtons::Ok);
}

// True when the caller may replace or close the party: nothing is unsaved, the user gives it up,
// or all of it has just been saved. One question covers both the party and the pairs; discard is
// the label of the button that gives them up.
bool OrganiserWindow::MayDiscard(const char* discard) {
  std::string what;
  if (changed_) what = "The party has changes that are not saved.";
  if (panel_.Unsaved()) {
    what += std::string(what.empty() ? "" : "\n") +
            "The pairs of the draw are not saved: they are needed to update "
            "the draw if someone drops out or joins.";
  }
  if (what.empty()) return true;
  const SaveAnswer answer =
      AskToSave(Window(), what + "\n\nSave them first?", kTitle, discard);
  switch (answer) {
    case SaveAnswer::kDiscard:
      return true;
    case SaveAnswer::kCancel:
      return false;
    case SaveAnswer::kSave:
      break;
  }
  // A save that fails or is called off returns false, so the caller stops and the changes stay in
  // the window. The pairs are saved only after the party, and only if they still need it.
  if (changed_ && !Save()) return false;
  return !panel_.Unsaved() || panel_.SavePairs();
}

bool OrganiserWindow::CloseQuery() {
  if (task_.Running()) {
    if (!RunMessageBox(Window(), working_ + "\n\nStop it and close?", kTitle,
                       BoxIcon::Warning, BoxButtons::OkCancel)) {
      return false;
    }
    // MayDiscard may start a save on the same task_, so the work under way must have ended before
    // it is asked.
    task_.Cancel();
    task_.Wait();
  }
  return MayDiscard("Close _without Saving");
}

void OrganiserWindow::OpenFile(const std::string& path) {
  // Everything is read into opened before the window is touched, so leaving early below keeps the
  // present party.
  OpenedParty opened = OpenParty(path);
  if (opened.columns) {
    // A spreadsheet's table, its columns named otherwise.
    const std::optional<ColumnMap> columns =
        AskForColumns(Window(), path, *opened.columns);
    if (!columns) return;
    // Reads the file again, now with the user's columns, so the header is no longer searched for a
    // name column.
    opened = OpenParty(path, &*columns);
  }
  if (!opened.error.empty()) {
    Warn(opened.error, "Cannot Open the Party");
    return;
  }
  editor_.SetParty(std::move(opened.party));
  settings_ = std::move(opened.settings);
  // The working copy for the mail dialog. Settings() lays it over settings_, so the two must start
  // equal or the party would soon count as changed.
  mail_ = settings_.mail;
  rules_.Show(settings_);
  panel_.SetNote(settings_.note);
  path_ = path;
  // Cleared after the controls are filled, so that a change they report while being filled does
  // not leave the freshly opened party marked.
  changed_ = false;
  UpdateTitle();
  Recheck();
  if (!opened.warnings.empty()) {
    std::string text;
    for (const std::string& warning : opened.warnings) text += warning + "\n";
    // Drops the newline after the last warning; the text cannot be empty here, as there is at
    // least one warning.
    text.pop_back();
    Warn(text, "Households");
  }
}

void OrganiserWindow::OpenClick(GtkWidget*) {
  if (!MayDiscard("_Open without Saving")) return;
  open_dialog_.SetFolder(HostFolder());
  if (open_dialog_.Execute(Window())) OpenFile(open_dialog_.FileName());
}

bool OrganiserWindow::RunInBackground(const std::string& what, bool cancellable,
                                      BackgroundTask::Work work) {
  // A refused start leaves the window as it is, working_ included, which CloseQuery quotes when it
  // asks whether to stop the work.
  if (!task_.Start(std::move(work))) return false;
  working_ = what;
  SetBusy(true);
  status_.SetSimpleText(what);
  gtk_progress_bar_set_text(progress_, what.c_str());
  gtk_widget_set_visible(cancel_, cancellable);
  return true;
}

void OrganiserWindow::ShowProgress(double fraction) {
  if (fraction < 0) {
    gtk_progress_bar_pulse(progress_);
  } else {
    gtk_progress_bar_set_fraction(progress_, fraction);
  }
}

void OrganiserWindow::SetBusy(bool busy) {
  for (GtkWidget* control : idle_) gtk_widget_set_sensitive(control, !busy);
  // Reset at both ends, so that new work does not begin with the bar where the last work left it.
  gtk_progress_bar_set_fraction(progress_, 0);
  gtk_widget_set_visible(GTK_WIDGET(progress_), busy);
  if (!busy) {
    gtk_widget_hide(cancel_);
    // A check that finished during the work stored its verdict without showing it; this is where
    // it appears.
    status_.SetSimpleText(verdict_text_);
  }
}

void OrganiserWindow::CancelWorkClick(GtkWidget*) { task_.Cancel(); }

bool OrganiserWindow::SaveTo(const std::string& path) {
  bool saved = false;
  // The work holds its own copies of the path, the party and the settings, but saved by reference:
  // this function must not return before the result has been reported, which is what the Wait
  // below is for.
  const bool started = RunInBackground(
      "Saving the party...", false,
      [this, path, &saved, party = editor_.party(),
       settings = Settings()](BackgroundTask::Control&) {
        // SaveParty runs in the capture's initialiser, that is as part of the work; the body of
        // the returned lambda, which touches the window, only reports the outcome.
        return [this, path, &saved, settings,
                error = SaveParty(path, party, settings)] {
          if (!error.empty()) {
            Warn(error, "Cannot Save the Party");
            return;
          }
          // Set only after a successful write, so a failed save under a new name leaves the party
          // tied to its former file and its changes still marked.
          path_ = path;
          settings_ = settings;
          changed_ = false;
          UpdateTitle();
          status_.SetSimpleText("Saved the party to " + Quoted(path) + ".");
          saved = true;
        };
      });
  // The caller goes on once saved; the window answers meanwhile.
  if (started) task_.Wait();
  // Still false when the work did not start or SaveParty returned an error.
  return saved;
}

void OrganiserWindow::SaveClick(GtkWidget*) { Save(); }

bool OrganiserWindow::Save() {
  return path_.empty() ? SaveAs() : SaveTo(path_);
}

void OrganiserWindow::SaveAsClick(GtkWidget*) { SaveAs(); }

bool OrganiserWindow::SaveAs() {
  // A dialog that is dismissed ends the expression here: nothing is written and the result is
  // false.
  return save_dialog_.Execute(Window(), HostFolder(),
                              path_.empty() ? "party.txt" : BaseName(path_)) &&
         SaveTo(save_dialog_.FileName());
}

void OrganiserWindow::QuitClick(GtkWidget*) {
  if (CloseQuery()) Close();
}

// The options are saved with the party and also decide whether a draw is possible, hence both
// calls; the note needs only the first.
void OrganiserWindow::RulesChanged() {
  SettingsChanged();
  Recheck();
}

void OrganiserWindow::NoteChanged(GtkWidget*) { SettingsChanged(); }

void OrganiserWindow::SettingsChanged() {
  // Saved with the party, the options and the note change it too.
  if (changed_ || Settings() == settings_) return;
  // Nothing here takes the mark back: a note typed and then erased leaves the party changed until
  // it is saved or another is opened.
  changed_ = true;
  UpdateTitle();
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
