// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_LIST_VIEW_H_
#define FROSTLE_UI_LIST_VIEW_H_

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/gtk_ptr.h"

namespace frostle {

// A tree view showing a flat list whose cells all hold text: rows are
// numbered from 0 in their order, columns of the store from 0. Texts go
// in and come out as GTK shows them (UTF-8); callers keep bytes.
class ListView {
 public:
  // Called with the row and the new text when the user edits a cell.
  using Edited = std::function<void(size_t row, const std::string& text)>;

  // Gives view a list store of columns text columns.
  ListView(GtkTreeView* view, int columns);
  ListView(const ListView&) = delete;
  ListView& operator=(const ListView&) = delete;
  // Disconnects the edit callbacks, which go with this, from the view,
  // which its window destroys later.
  ~ListView();

  // Shows store column column under title; editable when edited is given.
  void AddTextColumn(const char* title, int column, Edited edited = nullptr);

  // Shows the stock icon whose id store column column holds, under title,
  // with the text of store column tooltip as the row's tooltip and, for
  // screen readers, as the icon's description once Set() gives it.
  void AddIconColumn(const char* title, int column, int tooltip);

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

  // Puts the cursor on row in the view's column view_column and starts
  // editing the cell when it is editable.
  void StartEditing(size_t row, int view_column);

  GtkTreeView* widget() const { return view_; }

 private:
  bool IterAt(size_t row, GtkTreeIter* iter) const;
  // Gives the icon of row the description text, for screen readers.
  void DescribeIcon(size_t row, const std::string& text);
  static void OnEdited(GtkCellRendererText* renderer, gchar* path, gchar* text,
                       gpointer edited);

  GtkTreeView* view_;
  int columns_;
  int tooltip_column_ = -1;    // of the store
  int icon_view_column_ = -1;  // of the view
  GObjectPtr<GtkListStore> store_;
  std::vector<std::unique_ptr<Edited>> edited_;
};

}  // namespace frostle

#endif  // FROSTLE_UI_LIST_VIEW_H_
