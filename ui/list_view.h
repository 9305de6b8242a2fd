// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_LIST_VIEW_H_
#define FROSTLE_UI_LIST_VIEW_H_

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/cell_tooltips.h"
#include "ui/gtk_ptr.h"

namespace frostle {

// A tree view showing a flat list whose cells all hold text: rows are
// numbered from 0 in their order, columns of the store from 0. Texts go
// in and come out as GTK shows them (UTF-8); callers keep bytes.
class ListView {
 public:
  // Called with the row and the new text when the user edits a cell.
  using Edited = std::function<void(size_t row, const std::string& text)>;
  // Called with the row that the user activates (Enter, a double click).
  using Activated = std::function<void(size_t row)>;

  // Gives view a list store of columns text columns.
  ListView(GtkTreeView* view, int columns);
  ListView(const ListView&) = delete;
  ListView& operator=(const ListView&) = delete;

  // Shows store column column under title; editable when edited is given.
  // Tab while editing ends the edit and starts editing the next editable
  // cell, the next row's first after a row's last; Shift+Tab goes back.
  void AddTextColumn(const char* title, int column, Edited edited = nullptr);

  // Shows store column column under title, narrow and aligned right, as
  // numbers are.
  void AddNumberColumn(const char* title, int column);

  // Lets the texts of view column view_column be cut short ("...") down to
  // min_chars characters wide, so that the other columns stay in view; a
  // text cut short shows whole in its tooltip.
  void Shorten(int view_column, int min_chars);

  // Shows, under title, the stock icon sign on each row that Mark() gives
  // a text: the row's tooltip and, for screen readers, the icon's
  // description, its name being name.
  void AddSignColumn(const char* title, const char* sign, const char* name);

  // Gives row the text of its sign, "" for none. The store stays as it is,
  // so that an edit under way goes on.
  void Mark(size_t row, const std::string& text);
  const std::string& MarkOf(size_t row) const { return marks_.at(row); }

  // Tells activated of each row the user activates.
  void OnActivated(Activated activated) { activated_ = std::move(activated); }

  // Number of rows.
  size_t Size() const;

  // Replaces every row with rows, each a text per store column.
  void Assign(const std::vector<std::vector<std::string>>& rows);

  // Adds a row at the end.
  void Append(const std::vector<std::string>& row);

  // Removes row.
  void Remove(size_t row);

  // The text of a cell, and changing it.
  std::string Get(size_t row, int column) const;
  void Set(size_t row, int column, const std::string& text);

  // The rows selected, in order; selecting one row alone.
  std::vector<size_t> Selected() const;
  // The rows selected or, when none is, the row of the cursor, if any.
  std::vector<size_t> SelectedOrCursor() const;
  void Select(size_t row);
  // Puts the cursor on the first of rows, in view, and selects them all.
  void Select(const std::vector<size_t>& rows);

  // Puts the cursor on row in the view's column view_column and starts
  // editing the cell when it is editable.
  void StartEditing(size_t row, int view_column);

  // Asks for the height that shows rows rows, in the list's fonts.
  void FitRows(int rows);

  GtkTreeView* widget() const { return view_; }

 private:
  // An editable column, and the list it is in.
  struct Editable {
    ListView* list;
    int view_column;
    Edited edited;
  };

  bool IterAt(size_t row, GtkTreeIter* iter) const;
  // Gives the sign of row the description text, for screen readers.
  void DescribeSign(size_t row, const std::string& text);
  static void ShowSign(GtkTreeViewColumn* column, GtkCellRenderer* cell,
                       GtkTreeModel* model, GtkTreeIter* iter, gpointer self);
  // Ends the edit of editable, in view column view_column, and starts
  // editing the next editable cell, or the one before when back.
  void TabFrom(GtkCellEditable* editable, int view_column, bool back);
  static void OnEdited(GtkCellRendererText* renderer, gchar* path, gchar* text,
                       gpointer editable);
  static void OnEditingStarted(GtkCellRenderer* renderer,
                               GtkCellEditable* editable, gchar* path,
                               gpointer column);
  static gboolean OnEditingKey(GtkWidget* entry, GdkEventKey* key,
                               gpointer column);
  static void OnRowActivated(GtkTreeView* view, GtkTreePath* path,
                             GtkTreeViewColumn* column, gpointer self);

  GtkTreeView* view_;
  int columns_;
  int sign_view_column_ = -1;
  std::string sign_;
  std::string sign_name_;
  std::vector<std::string> marks_;  // of each row
  GObjectPtr<GtkListStore> store_;
  std::vector<std::unique_ptr<Editable>> editable_;
  size_t editing_row_ = 0;
  Activated activated_;
  CellTooltips tooltips_;
};

}  // namespace frostle

#endif  // FROSTLE_UI_LIST_VIEW_H_
