// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_DRAW_PANEL_H_
#define FROSTLE_ORGANISER_DRAW_PANEL_H_

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "organiser/background_task.h"
#include "organiser/hand_round.h"
#include "organiser/party.h"
#include "organiser/party_draw.h"
#include "organiser/party_rules.h"
#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#include "slips/slip_pages.h"
#endif
#include "ui/controls.h"
#include "ui/open_dialog.h"
#include "ui/save_dialog.h"

namespace frostle {

// What the draw panel asks of the window it sits in.
class DrawHost {
 public:
  virtual ~DrawHost() = default;
  // The window that the panel's dialogs belong to.
  virtual GtkWindow* HostWindow() const = 0;
  // The party as edited.
  virtual const Party& HostParty() const = 0;
  // The draw's options as the window shows them.
  virtual DrawOptions HostOptions() const = 0;
  // The names file, or "" for a party never saved.
  virtual const std::string& HostPath() const = 0;
  // The files that an output of the draw must never replace.
  virtual std::vector<std::string> HostKeptFiles() const = 0;
  // True when the party has changes that are not saved.
  virtual bool HostChanged() const = 0;
  // Shows text in the window's status bar.
  virtual void Say(const std::string& text) = 0;
  // Shows a warning box with text and caption.
  virtual void Warn(const std::string& text, const char* caption) = 0;
  // True when what is not saved may go to take an action: saved at the
  // user's word, or let go. discard labels the button that lets it go,
  // such as "_Draw Again without Saving".
  virtual bool MayDiscard(const char* discard) = 0;
  // The name of the paper the party's slips are printed on, or "" for
  // the system's paper.
  virtual std::string HostPaper() const = 0;
  // The folder that the party's files are in, or that a new party's go to.
  virtual std::string HostFolder() const = 0;
  // Runs work beside the window, saying what with its progress, and Cancel
  // when cancellable: false when other work runs.
  virtual bool RunInBackground(const std::string& what, bool cancellable,
                               BackgroundTask::Work work) = 0;
  // Lets the window answer until the work that runs has ended.
  virtual void WaitForWork() = 0;
  // Hands over the latest check's decision for a draw of the party and
  // options as they are, once; null when there is none.
  virtual std::shared_ptr<DecidedDraw> TakeDecided() = 0;
#if FROSTLE_HAVE_MAIL
  // How the party's slips are sent by e-mail, as the window shows them.
  virtual MailSettings& HostMail() = 0;
  // Tells the window that HostMail() changed.
  virtual void MailChanged() = 0;
#endif
};

// The controls a draw panel works with, found in the window.
struct DrawControls {
  GtkLabel* drawn;
  GtkLabel* same_draw;  // in the Details expander
  GtkEntry* note;
  std::vector<GtkWidget*> after_draw;  // usable once drawn
  std::vector<GtkWidget*> printing;    // of printing
  std::vector<GtkWidget*> pairs;       // that save the pairs
  std::vector<GtkWidget*> mailing;     // that send slips by e-mail
};

// The draw and what is made of it: drawing, updating an earlier draw,
// printing slips, handing them round on this screen, and saving the pairs,
// the slips and the slip pages. The pairs are never shown but to each
// giver their own, handed round. A draw goes out of date when the party or the
// options change: its slips can no longer be made, but its pairs can still
// be saved, as an update needs them.
class DrawPanel {
 public:
  DrawPanel(DrawHost& host, DrawControls controls);
  DrawPanel(const DrawPanel&) = delete;
  DrawPanel& operator=(const DrawPanel&) = delete;

  // True when there is a draw whose pairs are not saved in a results file.
  bool Unsaved() const { return drawn_ && !pairs_saved_; }

  // Saves the draw's pairs where the user chooses: true when saved.
  bool SavePairs();

  // Tells the panel that the party or the options may have changed.
  void PartyChanged();

  // The note for the slips, and a new one.
  std::string Note() const { return note_.Text(); }
  void SetNote(std::string note) { note_.SetText(std::move(note)); }

  void DrawClick(GtkWidget*);
  void UpdateClick(GtkWidget*);
  void PrintClick(GtkWidget*);
  void SaveSlipsClick(GtkWidget*);
  void SavePairsClick(GtkWidget*);
  void SavePdfClick(GtkWidget*);
  void HandRoundClick(GtkWidget*);
  void MailClick(GtkWidget*);

 private:
  void SetDrawn(std::shared_ptr<const DrawnParty> drawn);
  // Draws or updates in the background with draw, which gives the draw or
  // null with why in error: Warn()s with caption when it gives none.
  using Drawing = std::function<std::unique_ptr<DrawnParty>(
      std::string* error, const SearchReport& report)>;
  void DrawInBackground(const char* what, const char* caption, Drawing drawing);
  // Saves in the background with save, which gives "" or why not, naming
  // the output: Warn()s with caption when it cannot, else done runs.
  using Saving = std::function<std::string(BackgroundTask::Control& control)>;
  bool SaveInBackground(const char* what, const char* caption, Saving save,
                        std::function<void()> done);
  // Shows what the draw is and where its pairs are, and offers what can be
  // made of it.
  void ShowDrawn();
  std::string NamesPath() const;
#if FROSTLE_HAVE_PRINT
  // The paper of the party's slips; nothing, said in a box, when it is
  // not one that printing knows.
  std::optional<Paper> PartyPaper();
  // The printed slips that the draw gives out: of an update, only the new
  // ones.
  std::vector<SlipNames> Slips() const;
#endif
#if FROSTLE_HAVE_MAIL
  // True once the pairs are saved: at once, or at the user's word when
  // they are not.
  bool PairsSavedForMail();
#endif

  DrawHost& host_;
  DrawControls controls_;
  Edit note_;
  // Shared with the work that saves it.
  std::shared_ptr<const DrawnParty> drawn_;
  bool pairs_saved_ = false;
  std::string pairs_path_;  // where the pairs were saved
  bool stale_ = false;      // the party or options changed since
  Party drawn_party_;
  DrawOptions drawn_options_;
  HandRound round_;  // of the draw's slips on this screen

  OpenDialog earlier_dialog_;
  SaveDialog pairs_dialog_;
  SaveDialog slips_dialog_;
  SaveDialog pdf_dialog_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_DRAW_PANEL_H_
