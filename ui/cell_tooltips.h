// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_CELL_TOOLTIPS_H_
#define FROSTLE_UI_CELL_TOOLTIPS_H_

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace frostle {

// The tooltips of a tree view of a flat list: over a text cut short
// ("..."), the whole text; elsewhere over a row, the row's own text, if
// any. The same for the cursor's cell at the keyboard.
class CellTooltips {
 public:
  // The tooltip text of a row, "" for none.
  using RowText = std::function<std::string(size_t row)>;

  // Shows the tooltips of view, taking each row's text from row_text.
  CellTooltips(GtkTreeView* view, RowText row_text);
  CellTooltips(const CellTooltips&) = delete;
  CellTooltips& operator=(const CellTooltips&) = delete;

 private:
  // The tooltip of the cell at x, y of the view, or of the cursor's, with
  // its path and column (null for the whole row).
  std::string Tooltip(int* x, int* y, bool keyboard, GtkTreePath** path,
                      GtkTreeViewColumn** column) const;
  // The whole text of the cell of column at path and iter when it is cut
  // short, else "".
  std::string CutText(GtkTreePath* path, GtkTreeIter* iter,
                      GtkTreeViewColumn* column) const;
  static gboolean OnQueryTooltip(GtkWidget* widget, gint x, gint y,
                                 gboolean keyboard, GtkTooltip* tooltip,
                                 gpointer self);

  GtkTreeView* view_;
  RowText row_text_;
};

}  // namespace frostle

#endif  // FROSTLE_UI_CELL_TOOLTIPS_H_
