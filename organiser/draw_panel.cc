// SPDX-License-Identifier: MIT
#include "organiser/draw_panel.h"

#include <cstdio>
#include <optional>
#include <span>

#include "draw/results_file.h"
#include "names/quote.h"
#include "organiser/draw_command.h"
#include "organiser/draw_output.h"
#include "organiser/hand_round_dialog.h"
#include "organiser/person_details.h"
#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#include "ui/print_operation.h"
#endif
#include "ui/display_text.h"
#if FROSTLE_HAVE_MAIL
#include "mail/sent_record.h"
#include "organiser/mail_dialog.h"
#include "ui/message_box.h"
#endif

namespace frostle {
namespace {

// The name a path ends in.
std::string BaseName(const std::string& path) {
  // "a/party.txt" gives "party.txt", a path without a slash is returned whole, and one that ends
  // in a slash gives "".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// note_ is built from controls_, not from the parameter, which has been moved from by then. That
// relies on controls_ being declared before note_ in the class, since members are initialised in
// the order of their declaration.
DrawPanel::DrawPanel(DrawHost& host, DrawControls controls)
    : host_(host),
      controls_(std::move(controls)),
      note_(controls_.note),
      pairs_dialog_(SaveDialog::Kind::kFile, "Save the Pairs"),
      slips_dialog_(SaveDialog::Kind::kFolder, "Save Slips to a New Folder"),
      pdf_dialog_(SaveDialog::Kind::kFile, "Save Slip Pages as a PDF") {
  earlier_dialog_.SetTitle("Update an Earlier Draw");
  earlier_dialog_.SetFilter("Text files (*.txt)|*.txt|All files|*");
  if (!FROSTLE_HAVE_MAIL) {
    // Built without mail: nothing offers it.
    for (GtkWidget* control : controls_.mailing) gtk_widget_hide(control);
  } else {
    // Joining after_draw lets ShowDrawn switch these controls together with the rest; in a build
    // without mail they stay hidden and out of that list.
    controls_.after_draw.insert(controls_.after_draw.end(),
                                controls_.mailing.begin(),
                                controls_.mailing.end());
  }
  if (!FROSTLE_HAVE_PRINT) {
    // Built without printing: nothing offers it.
    for (GtkWidget* control : controls_.printing) gtk_widget_hide(control);
  } else {
    controls_.after_draw.insert(controls_.after_draw.end(),
                                controls_.printing.begin(),
                                controls_.printing.end());
  }
}

// A party never saved is treated as party.txt in the host's folder. The two are joined without a
// separator, so HostFolder() must end in a slash.
std::string DrawPanel::NamesPath() const {
  return host_.HostPath().empty() ? host_.HostFolder() + "party.txt"
                                  : host_.HostPath();
}

// Needs a draw: drawn_ is used unchecked, so callers make sure of it first. It rebuilds the whole
// text from drawn_, stale_, pairs_saved_, pairs_path_ and round_, and has to be called again after
// a change to any of them.
void DrawPanel::ShowDrawn() {
  const std::string people = std::to_string(drawn_->senders.size());
  std::string text = "Drawn for " + people + " people.";
  if (!drawn_->updated_from.empty()) {
    text = "Updated for " + people + " people: " + NewSlips(*drawn_);
  }
  if (stale_) {
    text +=
        " Out of date: the party or its options changed since. Draw again, "
        "or save the party and update the saved pairs.";
  }
  text += pairs_saved_ ? " The pairs are saved in " + Quoted(pairs_path_) + "."
                       : std::string(
                             " The pairs are not saved yet: they are needed "
                             "to update the draw if someone drops out or "
                             "joins.");
  const std::string told = round_.Told();
  if (!told.empty()) text += " " + told;
  gtk_label_set_text(controls_.drawn, DisplayText(text).c_str());
  for (GtkWidget* control : controls_.after_draw) {
    gtk_widget_set_sensitive(control, !stale_);
  }
  // These stay usable when the draw is out of date, unlike the after_draw controls, because an
  // update starts from the saved pairs.
  for (GtkWidget* control : controls_.pairs) {
    gtk_widget_set_sensitive(control, TRUE);
  }
}

// Compares with the copies SetDrawn took instead of noting that an edit happened. Undoing an edit
// therefore makes the draw current again and gives its controls back.
void DrawPanel::PartyChanged() {
  if (!drawn_) return;
  // E-mail addresses, wishes and budgets change no pair.
  const bool stale = !SameDraw(host_.HostParty(), drawn_party_) ||
                     host_.HostOptions() != drawn_options_;
  if (stale == stale_) return;
  stale_ = stale;
  ShowDrawn();
}

// Takes over a finished draw, new or updated. All the state is reset before ShowDrawn reads it,
// and the fresh HandRound drops whoever had looked at the slips of the draw before.
void DrawPanel::SetDrawn(std::shared_ptr<const DrawnParty> drawn) {
  drawn_ = std::move(drawn);
  drawn_party_ = host_.HostParty();
  drawn_options_ = host_.HostOptions();
  pairs_saved_ = false;
  stale_ = false;
  round_ = HandRound(*drawn_);
  ShowDrawn();
  std::string again =
      "The same draw again: " + SameDrawCommand(NamesPath(), *drawn_);
  // The command reads the party from its file, so it cannot repeat this draw until the edits made
  // in the window are saved there.
  if (host_.HostPath().empty() || host_.HostChanged()) {
    again += " (once the party is saved)";
  }
  again +=
      "\nWhoever has this command and the party's files can find out every "
      "pair: keep it to yourself.";
  gtk_label_set_text(controls_.same_draw, DisplayText(again).c_str());
  host_.Say(drawn_->updated_from.empty() ? "Drawn." : "Updated.");
}

// The work itself only calls drawing and control; whatever touches the panel or the host is left
// to the function it returns. caption is kept as a bare pointer until then, so callers must pass
// text that lives long enough, such as a literal.
void DrawPanel::DrawInBackground(const char* what, const char* caption,
                                 Drawing drawing) {
  host_.RunInBackground(
      what, true,
      [this, caption, drawing = std::move(drawing)](
          BackgroundTask::Control& control) -> BackgroundTask::Finish {
        // The searches stop at their next report once cancelled.
        const SearchReport report = [&control](uint64_t spent, uint64_t steps) {
          // A report has no return value to stop a search with, so the exception carries the
          // cancellation out through drawing to the handler below, and the draw shown before is
          // left as it was.
          if (control.Cancelled()) throw Stopped();
          control.Report(int64_t(spent), int64_t(steps));
        };
        std::string error;
        std::shared_ptr<const DrawnParty> drawn;
        try {
          drawn = drawing(&error, report);
        } catch (const Stopped&) {
          return [this] { host_.Say("Cancelled."); };
        }
        // drawn and error are captured by value, as the locals are gone when this runs. A null
        // drawn means that there is no draw and error says why.
        return [this, caption, drawn, error] {
          if (drawn) {
            SetDrawn(drawn);
          } else {
            host_.Warn(error, caption);
          }
        };
      });
}

void DrawPanel::DrawClick(GtkWidget*) {
  // Slips seen are slips handed out.
  if (!MayDrawAgain(host_.HostWindow(), round_)) return;
  // Both questions come before TakeDecided, which hands a decision over only once: a user who
  // backs out here leaves it with the host for the next click.
  if (Unsaved() && !host_.MayDiscard("_Draw Again without Saving")) return;
  // The check decided already, if there was anything to decide.
  DrawInBackground("Drawing...", "No Draw",
                   [decided = host_.TakeDecided(), party = host_.HostParty(),
                    options = host_.HostOptions()](std::string* error,
                                                   const SearchReport& report) {
                     return decided ? DrawDecided(*decided, error, report)
                                    : DrawParty(party, options, SystemSeed(),
                                                error, report);
                   });
}

// The party, the options and the chosen file name are copied into the work, so it does not depend
// on the window or on the dialog, which is used again for the next update.
void DrawPanel::UpdateClick(GtkWidget*) {
  if (Unsaved() && !host_.MayDiscard("_Update without Saving")) return;
  earlier_dialog_.SetFolder(host_.HostFolder());
  if (!earlier_dialog_.Execute(host_.HostWindow())) return;
  DrawInBackground("Updating the draw...", "No Update",
                   [party = host_.HostParty(), options = host_.HostOptions(),
                    earlier = earlier_dialog_.FileName()](
                       std::string* error, const SearchReport& report) {
                     return UpdateParty(party, options, earlier, SystemSeed(),
                                        error, report);
                   });
}

// Returns true only when save gave "" and done has run; work that could not start and a failed
// save both give false. done is called without a test, so it must not be empty.
bool DrawPanel::SaveInBackground(const char* what, const char* caption,
                                 Saving save, std::function<void()> done) {
  // The work holds a reference to this local. That is sound only because WaitForWork below keeps
  // this call from returning before the work has ended.
  bool saved = false;
  const bool started = host_.RunInBackground(
      what, false,
      [this, caption, &saved, save = std::move(save),
       done = std::move(done)](BackgroundTask::Control& control) {
        return [this, caption, &saved, done, error = save(control)] {
          if (!error.empty()) {
            host_.Warn(error, caption);
            return;
          }
          saved = true;
          done();
        };
      });
  // The caller goes on once saved; the window answers meanwhile.
  if (started) host_.WaitForWork();
  return saved;
}

#if FROSTLE_HAVE_PRINT
// Walks the senders and drawn_->changed side by side, so changed must list positions in ascending
// order. With five senders and changed {1, 3}, position 0 is skipped, 1 is taken, 2 is skipped, 3
// is taken, and the loop ends at 4. A position out of order would never match, and those after it
// would be lost.
std::vector<SlipNames> DrawPanel::Slips() const {
  const bool update = !drawn_->updated_from.empty();
  std::vector<SlipNames> slips;
  slips.reserve(update ? drawn_->changed.size() : drawn_->senders.size());
  auto changed = drawn_->changed.begin();
  int32_t i = 0;
  for (NameRef sender : drawn_->senders) {
    const int32_t position = i++;
    if (update) {
      if (changed == drawn_->changed.end()) break;
      if (*changed != position) continue;
      ++changed;
    }
    slips.push_back({drawn_->senders.Name(sender),
                     drawn_->senders.Name(drawn_->receivers[position])});
  }
  return slips;
}

// An empty name is no mistake and means the system's paper. For an unknown name the warning has
// been shown by the time nothing is returned, so callers simply stop.
std::optional<Paper> DrawPanel::PartyPaper() {
  const std::string name = host_.HostPaper();
  if (name.empty()) return SystemPaper();
  std::optional<Paper> paper = PaperNamed(name);
  if (!paper) {
    host_.Warn("The party's settings name the paper " + Quoted(name) +
                   ", which printing does not know.",
               "Cannot Print");
  }
  return paper;
}
#endif

void DrawPanel::PrintClick(GtkWidget*) {
#if FROSTLE_HAVE_PRINT
  if (!drawn_ || stale_) return;
  const std::optional<Paper> paper = PartyPaper();
  if (!paper) return;
  const std::vector<SlipNames> slips = Slips();
  const std::string note = note_.Text();
  std::optional<SlipLayout> layout;
  std::optional<SlipPrinter> printer;
  // Both functions capture locals by reference, which holds as Run is called in this same method.
  // The first must have run before the second, which uses layout and printer unchecked.
  PrintOperation print(
      [&](double width, double height) {
        // The layout is made first because the printer is built from it; a call with another page
        // size replaces both.
        layout.emplace(width, height);
        printer.emplace(*layout, note);
        return static_cast<int>(layout->PageCount(slips.size()));
      },
      [&](cairo_t* cr, int page) {
        printer->DrawPage(
            cr, layout->SlipsOnPage(std::span<const SlipNames>(slips), page));
      });
  print.SetPaper(paper->name, paper->width, paper->height);
  // Printed to a file, the slips go beside the party's other files.
  std::string file = "slips-" + BaseName(NamesPath());
  // For party.txt this gives slips-party.pdf in the host's folder; a name without a dot just gets
  // .pdf added.
  file = host_.HostFolder() + file.substr(0, file.rfind('.')) + ".pdf";
  // Tests print to a file through the dialog: the one they name, or the
  // one proposed.
  if (const char* chosen = g_getenv("FROSTLE_ORGANISER_PRINT_TO")) {
    if (*chosen) file = chosen;
    print.SetPrintToFile(file);
  } else {
    print.ProposeFile(file);
  }
  if (!print.Run(host_.HostWindow())) return;
  const std::string printed = print.PrintedFile();
  host_.Say("Printed " + std::to_string(slips.size()) + " slips" +
            (printed.empty() ? "." : " to " + Quoted(printed) + "."));
#endif
}

// Handing round changes round_, so ShowDrawn runs afterwards to bring the panel's text up to date
// with who has looked.
void DrawPanel::HandRoundClick(GtkWidget*) {
  if (!drawn_ || stale_) return;
  // The wishes as they are now, though typed after the draw.
  HandRoundTheSlips(host_.HostWindow(), round_,
                    [this](const std::string& name) {
                      return WishesOf(host_.HostParty(), name);
                    });
  ShowDrawn();
  host_.Say(round_.LookedCount() == 0 ? "Nobody has looked yet."
                                      : round_.Told());
}

void DrawPanel::SavePairsClick(GtkWidget*) { SavePairs(); }

// Gives false without a draw, when the dialog is cancelled and when saving fails. stale_ is not
// tested, as an out-of-date draw may still be saved.
bool DrawPanel::SavePairs() {
  if (!drawn_) return false;
  const std::string name = std::string(ResultsPrefix) + BaseName(NamesPath());
  if (!pairs_dialog_.Execute(host_.HostWindow(), host_.HostFolder(), name)) {
    return false;
  }
  const std::string path = pairs_dialog_.FileName();
  return SaveInBackground(
      "Saving the pairs...", "Cannot Save the Pairs",
      [path, drawn = drawn_,
       kept = host_.HostKeptFiles()](BackgroundTask::Control&) {
        // The qualifier is needed: inside the class, the plain name would find this method and not
        // the function that writes the file. The captured drawn shares ownership, so the draw
        // lives as long as the work does.
        return frostle::SavePairs(path, *drawn, kept);
      },
      [this, path] {
#if FROSTLE_HAVE_MAIL
        // The letters recorded beside an earlier draw's pairs told of
        // other receivers: a new draw's go to everybody.
        if (drawn_->updated_from.empty() &&
            (!pairs_saved_ || pairs_path_ != path)) {
          std::remove(SentRecordPathFor(path).c_str());
        }
#endif
        pairs_saved_ = true;
        pairs_path_ = path;
        ShowDrawn();
        host_.Say("Saved the pairs to " + Quoted(path) + ".");
      });
}

void DrawPanel::MailClick(GtkWidget*) {
#if FROSTLE_HAVE_MAIL
  // The order matters: a missing or stale draw ends here before any question is asked, and
  // PairsSavedForMail may itself save the pairs and so set the pairs_path_ passed on below.
  if (!drawn_ || stale_ || !PairsSavedForMail()) return;
  if (const std::optional<Paper> paper = PartyPaper()) {
    MailTheSlips(host_, *drawn_, pairs_path_, note_.Text(), *paper);
  }
#endif
}

#if FROSTLE_HAVE_MAIL
// SavePairs returns only when the saving has ended, so true here means that pairs_path_ names a
// file already written.
bool DrawPanel::PairsSavedForMail() {
  return pairs_saved_ ||
         (RunMessageBox(host_.HostWindow(),
                        "The pairs of the draw are not saved yet. Slips go by "
                        "e-mail only once they are: the record of the "
                        "letters sent is kept beside them, so that sending "
                        "again writes only to those who have no slip "
                        "yet.\n\nSave the pairs now?",
                        "Send Slips by E-mail", BoxIcon::Warning,
                        BoxButtons::OkCancel) &&
          SavePairs());
}
#endif

void DrawPanel::SavePdfClick(GtkWidget*) {
#if FROSTLE_HAVE_PRINT
  if (!drawn_ || stale_) return;
  const std::optional<Paper> paper = PartyPaper();
  // The paper is settled first, so a paper that printing does not know is reported before the user
  // is asked for a file.
  if (!paper || !pdf_dialog_.Execute(host_.HostWindow(), host_.HostFolder(),
                                     "slips.pdf")) {
    return;
  }
  const std::string path = pdf_dialog_.FileName();
  SaveInBackground(
      "Saving the slip pages...", "Cannot Save the Slips",
      [path, drawn = drawn_, note = note_.Text(), paper = *paper,
       kept = host_.HostKeptFiles()](BackgroundTask::Control& control) {
        return SaveSlipsPdf(path, *drawn, paper, note, kept,
                            [&control](int64_t done, int64_t total) {
                              control.Report(done, total);
                            });
      },
      [this, path] {
        host_.Say("Saved " + std::to_string(SlipCount(*drawn_)) +
                  " printed slips to " + Quoted(path) + ".");
      });
#endif
}

void DrawPanel::SaveSlipsClick(GtkWidget*) {
  if (!drawn_ || stale_ ||
      !slips_dialog_.Execute(host_.HostWindow(), host_.HostFolder(), "slips")) {
    return;
  }
  const std::string path = slips_dialog_.FileName();
  // The result is not needed, as SaveInBackground reports a failure and the last function a
  // success. The note is read here, before the work starts, so that the work uses no control of
  // the window.
  SaveInBackground(
      "Saving the slips...", "Cannot Save the Slips",
      [path, drawn = drawn_, note = note_.Text()](BackgroundTask::Control&) {
        return SaveSlips(path, *drawn, note);
      },
      [this, path] {
        host_.Say("Saved " + std::to_string(SlipCount(*drawn_)) + " slips to " +
                  Quoted(path) + ".");
      });
}

}  // namespace frostle
