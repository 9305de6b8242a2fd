// SPDX-License-Identifier: MIT
#include "organiser/kept_apart_dialog.h"

#include <map>
#include <string>

#include "ui/application.h"
#include "ui/display_text.h"
#include "ui/message_box.h"

namespace frostle {
namespace {

// A field to type or choose a name in, offering names, after a label with
// a mnemonic, in table at row.
GtkComboBoxText* NameField(GtkTable* table, unsigned row, const char* label,
                           const std::map<std::string, std::string>& names) {
  GtkWidget* field = gtk_combo_box_text_new_with_entry();
  for (const auto& [shown, bytes] : names) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(field), shown.c_str());
  }
  // The combo box is a container whose child is the entry; the typing, the mnemonic's focus and
  // the accessible name all belong to that child.
  GtkWidget* entry = gtk_bin_get_child(GTK_BIN(field));
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  GtkWidget* caption = gtk_label_new_with_mnemonic(label);
  gtk_misc_set_alignment(GTK_MISC(caption), 0, 0.5);
  gtk_label_set_mnemonic_widget(GTK_LABEL(caption), entry);
  // gtk_label_get_text leaves out the mnemonic's underscore, so "_Giver:" is read as "Giver:".
  atk_object_set_name(gtk_widget_get_accessible(entry),
                      gtk_label_get_text(GTK_LABEL(caption)));
  gtk_table_attach(table, caption, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0,
                   0);
  gtk_table_attach_defaults(table, field, 1, 2, row, row + 1);
  return GTK_COMBO_BOX_TEXT(field);
}

// The text of field's entry.
std::string TextOf(GtkComboBoxText* field) {
  return gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(field))));
}

}  // namespace

std::optional<KeptApart> AskForAPairKeptApart(GtkWindow* parent,
                                              const Party& party) {
  // Each name as shown, and its bytes.
  std::map<std::string, std::string> names;
  // Rows with the same name share one entry, and of two names shown alike emplace keeps the first.
  for (const Person& person : party) {
    if (!person.name.empty())
      names.emplace(DisplayText(person.name), person.name);
  }
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      "Exclude a Pair", parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                  GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_OK, GTK_RESPONSE_OK,
      nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* table = gtk_table_new(2, 2, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), 12);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  GtkComboBoxText* giver = NameField(GTK_TABLE(table), 0, "_Giver:", names);
  GtkComboBoxText* receiver =
      NameField(GTK_TABLE(table), 1, "_never gives to:", names);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))),
                     table, TRUE, TRUE, 0);
  gtk_widget_show_all(table);
  std::optional<KeptApart> pair;
  // Any answer but OK, closing the window included, ends the loop with pair still empty.
  while (Application::Instance().RunModal(GTK_DIALOG(dialog)) ==
         GTK_RESPONSE_OK) {
    // The text must equal a name as shown. The lookup leads back to the name's own bytes, which
    // may differ from what the entry holds.
    const auto from = names.find(TextOf(giver));
    const auto to = names.find(TextOf(receiver));
    std::string why;
    // Tested before from == to, because two unknown names are both end() and would otherwise be
    // taken for one person chosen twice.
    if (from == names.end() || to == names.end()) {
      why = "Type or choose two people of the party.";
    } else if (from == to) {
      why = "Nobody gives to themselves: choose two different people.";
    } else {
      pair = KeptApart{from->second, to->second};
      break;
    }
    // The dialog stays open behind the box, so the loop asks again with both fields as the user
    // left them.
    RunMessageBox(GTK_WINDOW(dialog), why, "Exclude a Pair", BoxIcon::Warning,
                  BoxButtons::Ok);
  }
  // Both ways out of the loop come here, after the last reading of the fields, which go with the
  // dialog.
  gtk_widget_destroy(dialog);
  return pair;
}

}  // namespace frostle
