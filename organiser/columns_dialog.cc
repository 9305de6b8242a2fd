// SPDX-License-Identifier: MIT
#include "organiser/columns_dialog.h"

#include <algorithm>
#include <vector>

#include "names/quote.h"
#include "ui/application.h"
#include "ui/display_text.h"
#include "ui/message_box.h"

namespace frostle {
namespace {

// Builds and runs the dialog that maps the columns of a table to what they hold. AskForColumns
// makes one combo box for each entry of kFields through Choice, which preselects the guessed
// column, and on OK has Chosen turn the selections into a ColumnMap. The combo boxes, kFields and
// the rows of the dialog share one order, and item 0 of each box is "(none)", so header k is item
// k + 1.
constexpr char kCaption[] = "Which Column Is Which?";

// What each choice is for, in the dialog's order.
struct Field {
  const char* label;
  Column column;
};
// Chosen finds the field of a combo box by its index here. The underscore marks the mnemonic, and
// each label must end in a colon, which Choice cuts off for the accessible name.
constexpr Field kFields[] = {{"_Names:", Column::kName},
                             {"_Households:", Column::kHousehold},
                             {"_E-mail addresses:", Column::kEmail},
                             {"_Wishes:", Column::kWishes},
                             {"_Budgets:", Column::kBudget}};

// A header offered, with the cell beneath it: "Wer (\"Anna\")".
std::string Offered(const TableColumns& columns, size_t k) {
  std::string text = DisplayText(columns.header.cells[k]);
  // The first row may have fewer cells than the header; a missing or empty cell leaves the header
  // alone.
  if (k < columns.sample.size() && !columns.sample[k].empty()) {
    text += " (" + Quoted(DisplayText(columns.sample[k])) + ")";
  }
  return text;
}

// A choice of column for field, after its label, in table at row: "(none)"
// or a header of columns; the one guessed chosen.
GtkComboBox* Choice(GtkTable* table, unsigned row, const Field& field,
                    const TableColumns& columns) {
  GtkWidget* choice = gtk_combo_box_text_new();
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(choice), "(none)");
  int chosen = 0;
  for (size_t k = 0; k < columns.header.cells.size(); ++k) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(choice),
                                   Offered(columns, k).c_str());
    // The first column guessed for the field wins, as chosen is 0 only until then. A guess at k =
    // 2 selects item 3.
    if (k < columns.header.guess.size() &&
        columns.header.guess[k] == field.column && chosen == 0) {
      chosen = static_cast<int>(k) + 1;
    }
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(choice), chosen);
  GtkWidget* caption = gtk_label_new_with_mnemonic(field.label);
  gtk_misc_set_alignment(GTK_MISC(caption), 0, 0.5);
  gtk_label_set_mnemonic_widget(GTK_LABEL(caption), choice);
  // Read back from the label, the text has lost its underscore: "_Names:" gives "Names:", and then
  // "Names" for assistive tools.
  std::string name = gtk_label_get_text(GTK_LABEL(caption));
  name.pop_back();  // the colon
  atk_object_set_name(gtk_widget_get_accessible(choice), name.c_str());
  gtk_table_attach(table, caption, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0,
                   0);
  gtk_table_attach_defaults(table, choice, 1, 2, row, row + 1);
  return GTK_COMBO_BOX(choice);
}

// The columns that choices give, of a header of size cells; nothing
// without a column of names.
std::optional<ColumnMap> Chosen(const std::vector<GtkComboBox*>& choices,
                                size_t size) {
  // One entry for each header cell; those that no field picks stay kOther.
  ColumnMap map(size, Column::kOther);
  for (size_t f = 0; f < choices.size(); ++f) {
    const int active = gtk_combo_box_get_active(choices[f]);
    // Item 1 is header 0; 0 is "(none)" and -1 means nothing is active. When two fields pick the
    // same header the later one in kFields stays, so Names and Wishes both on item 1 leave no
    // column of names.
    if (active > 0) map[active - 1] = kFields[f].column;
  }
  if (std::ranges::find(map, Column::kName) == map.end()) return std::nullopt;
  return map;
}

}  // namespace

std::optional<ColumnMap> AskForColumns(GtkWindow* parent,
                                       const std::string& path,
                                       const TableColumns& columns) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      kCaption, parent, GTK_DIALOG_MODAL, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
      GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  const std::string intro = "No column of " + DisplayText(Quoted(path)) +
                            " is headed Name. Choose which column holds what:";
  GtkWidget* label = gtk_label_new(intro.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, TRUE, 0);
  GtkWidget* table = gtk_table_new(std::size(kFields), 2, FALSE);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  std::vector<GtkComboBox*> choices;
  for (const Field& field : kFields) {
    // The number of boxes made so far is the row of the next one.
    choices.push_back(Choice(GTK_TABLE(table), choices.size(), field, columns));
  }
  gtk_box_pack_start(GTK_BOX(box), table, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))),
                     box, TRUE, TRUE, 0);
  gtk_widget_show_all(box);
  std::optional<ColumnMap> map;
  // Any answer but OK ends the loop with map still empty, even after an OK that was turned down,
  // since Chosen returned nothing then.
  while (Application::Instance().RunModal(GTK_DIALOG(dialog)) ==
         GTK_RESPONSE_OK) {
    map = Chosen(choices, columns.header.cells.size());
    if (map) break;
    RunMessageBox(GTK_WINDOW(dialog), "Choose the column that holds the names.",
                  kCaption, BoxIcon::Warning, BoxButtons::Ok);
  }
  // Destroyed only now, because Chosen reads the combo boxes inside the dialog.
  gtk_widget_destroy(dialog);
  return map;
}

}  // namespace frostle
