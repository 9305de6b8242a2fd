// SPDX-License-Identifier: MIT
#include "organiser/mail_results.h"

#include <string>

#include "organiser/mail_letters.h"
#include "ui/display_text.h"

namespace frostle {

// Builds the widgets that show how a run of letters went, with three small layout helpers that the
// constructor uses itself. The constructor stacks a summary label, a caption and a scrolled list
// in one box. Show then fills them from the same letters and result, taking the rows from
// ResultRows and the line from RunSummary, and passes each text through DisplayText before a
// widget gets it.
void Pack(GtkWidget* box, GtkWidget* widget, bool expand) {
  gtk_box_pack_start(GTK_BOX(box), widget, expand, expand, 0);
}

GtkWidget* Caption(const char* text, GtkWidget* field) {
  GtkWidget* label = gtk_label_new_with_mnemonic(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), field);
  // Read back from the label, the text has lost its mnemonic underscore: "_Results:" names the
  // field "Results:".
  atk_object_set_name(gtk_widget_get_accessible(field),
                      gtk_label_get_text(GTK_LABEL(label)));
  return label;
}

GtkWidget* Scrolled(GtkWidget* child, int height) {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled),
                                 GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled),
                                      GTK_SHADOW_IN);
  // -1 leaves the width to GTK.
  gtk_widget_set_size_request(scrolled, -1, height);
  gtk_container_add(GTK_CONTAINER(scrolled), child);
  return scrolled;
}

// view_ is declared before list_, so it exists by the time list_ wraps it.
MailResults::MailResults()
    : box_(gtk_vbox_new(FALSE, 6)),
      summary_(GTK_LABEL(gtk_label_new(""))),
      view_(gtk_tree_view_new()),
      list_(GTK_TREE_VIEW(view_), 3) {
  gtk_label_set_line_wrap(summary_, TRUE);
  gtk_misc_set_alignment(GTK_MISC(summary_), 0, 0.5);
  list_.AddTextColumn("Giver", 0);
  list_.AddTextColumn("Address", 1);
  list_.AddTextColumn("Result", 2);
  Pack(box_, GTK_WIDGET(summary_));
  Pack(box_, Caption("_Results:", view_));
  Pack(box_, Scrolled(view_, 120), true);
}

void MailResults::Show(const std::vector<RunLetter>& letters,
                       const MailRunResult& result) {
  std::vector<std::vector<std::string>> rows;
  for (const MailResultRow& row : ResultRows(letters, result)) {
    // In the order of the columns that the constructor added: 0, 1, 2.
    rows.push_back({DisplayText(row.giver), DisplayText(row.address),
                    DisplayText(row.outcome)});
  }
  list_.Assign(rows);
  gtk_label_set_text(summary_, DisplayText(RunSummary(result)).c_str());
}

}  // namespace frostle
