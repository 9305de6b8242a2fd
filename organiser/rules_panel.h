// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_RULES_PANEL_H_
#define FROSTLE_ORGANISER_RULES_PANEL_H_

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "organiser/party.h"
#include "organiser/party_rules.h"
#include "rules/party_settings.h"
#include "ui/list_view.h"
#include "ui/open_dialog.h"

namespace frostle {

// What the rules panel asks of the window it sits in.
class RulesHost {
 public:
  virtual ~RulesHost() = default;
  // The window that the panel's dialogs belong to.
  virtual GtkWindow* HostWindow() const = 0;
  // The party as edited.
  virtual const Party& HostParty() const = 0;
  // The folder that the party's files are in, or that a new party's go to.
  virtual std::string HostFolder() const = 0;
  // Shows a warning box with text and caption.
  virtual void Warn(const std::string& text, const char* caption) = 0;
  // Tells that the rules changed.
  virtual void RulesChanged() = 0;
};

// The controls a rules panel works with, found in the window.
struct RulesControls {
  GtkTreeView* avoid;       // last years' results files
  GtkTreeView* kept_apart;  // single pairs kept apart
  GtkToggleButton* avoid_check;
  GtkToggleButton* no_mutual_check;
};

// What a draw of the party keeps to besides its households: last years'
// pairs, single pairs kept apart, and no two people giving to each other.
// Tells the host after every change.
class RulesPanel {
 public:
  RulesPanel(RulesHost& host, RulesControls controls);
  RulesPanel(const RulesPanel&) = delete;
  RulesPanel& operator=(const RulesPanel&) = delete;
  ~RulesPanel();

  // The draw's options as the panel shows them.
  DrawOptions Options() const;

  // Shows the rules of settings instead.
  void Show(const PartySettings& settings);

  // The earlier results files listed, avoided or not.
  const std::vector<std::string>& earlier_results() const {
    return avoid_files_;
  }

  // Puts the rules as shown into settings.
  void Fill(PartySettings& settings) const;

  void OptionToggled(GtkWidget*);
  void AddAvoidClick(GtkWidget*);
  void RemoveAvoidClick(GtkWidget*);
  void ExcludePairClick(GtkWidget*);

 private:
  void ShowKeptApart();
  bool KeptApartKey(const GdkEventKey& key);
  static gboolean OnKeptApartKey(GtkWidget*, GdkEventKey* key, gpointer self);

  RulesHost& host_;
  RulesControls controls_;
  ListView avoid_;
  ListView kept_apart_;
  std::vector<std::string> avoid_files_;
  std::vector<KeptApart> kept_apart_pairs_;
  OpenDialog avoid_dialog_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_RULES_PANEL_H_
