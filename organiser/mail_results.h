// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_MAIL_RESULTS_H_
#define FROSTLE_ORGANISER_MAIL_RESULTS_H_

#include <gtk/gtk.h>

#include <vector>

#include "mail/mail_run.h"
#include "ui/list_view.h"

namespace frostle {

// Packs widget at the end of box, expanding when expand.
void Pack(GtkWidget* box, GtkWidget* widget, bool expand = false);

// A label to go over field, naming it for screen readers too; text has a
// mnemonic.
GtkWidget* Caption(const char* text, GtkWidget* field);

// child in a scrolled window of height pixels at least.
GtkWidget* Scrolled(GtkWidget* child, int height);

// How a run of letters went, as the mail dialog shows it: a line in all,
// and a list of each giver, their address and how it went for them.
class MailResults {
 public:
  MailResults();
  MailResults(const MailResults&) = delete;
  MailResults& operator=(const MailResults&) = delete;

  // The line and the list, to be packed into a dialog, which destroys
  // them after this is gone.
  GtkWidget* widget() const { return box_; }

  // Shows result of a run of letters.
  void Show(const std::vector<RunLetter>& letters, const MailRunResult& result);

 private:
  GtkWidget* box_;
  GtkLabel* summary_;
  GtkWidget* view_;
  ListView list_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_MAIL_RESULTS_H_
