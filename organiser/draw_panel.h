// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_DRAW_PANEL_H_
#define FROSTLE_ORGANISER_DRAW_PANEL_H_

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "organiser/party.h"
#include "organiser/party_draw.h"
#include "organiser/party_rules.h"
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
  // True when the user lets go of what is not saved to take action.
  virtual bool MayDiscard(const char* action) = 0;
};

// The controls a draw panel works with, found in the window.
struct DrawControls {
  GtkLabel* drawn;
  GtkEntry* note;
  std::vector<GtkWidget*> after_draw;  // usable once drawn
  std::vector<GtkWidget*> printing;    // of printing
};

// The draw and what is made of it: drawing, updating an earlier draw,
// printing slips and saving the pairs, the slips and the slip pages. The
// pairs are never shown.
class DrawPanel {
 public:
  DrawPanel(DrawHost& host, DrawControls controls);
  DrawPanel(const DrawPanel&) = delete;
  DrawPanel& operator=(const DrawPanel&) = delete;

  // True when there is a draw whose pairs are in no output yet.
  bool Unsaved() const { return drawn_ && !drawn_saved_; }

  void DrawClick(GtkWidget*);
  void UpdateClick(GtkWidget*);
  void PrintClick(GtkWidget*);
  void SaveSlipsClick(GtkWidget*);
  void SavePairsClick(GtkWidget*);
  void SavePdfClick(GtkWidget*);

 private:
  void SetDrawn(std::unique_ptr<DrawnParty> drawn);
  std::string Folder() const;
  std::string NamesPath() const;

  DrawHost& host_;
  DrawControls controls_;
  Edit note_;
  std::unique_ptr<DrawnParty> drawn_;
  bool drawn_saved_ = true;

  OpenDialog earlier_dialog_;
  SaveDialog pairs_dialog_;
  SaveDialog slips_dialog_;
  SaveDialog pdf_dialog_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_DRAW_PANEL_H_
