// SPDX-License-Identifier: MIT
#include "ui/cell_tooltips.h"

#include "ui/application.h"
#include "ui/gtk_ptr.h"

namespace frostle {

// Shows tooltips over a tree view: the full text of a cell that is cut off, or else what row_text_
// gives for the row. GTK's query-tooltip signal reaches OnQueryTooltip, which asks Tooltip for the
// text; Tooltip finds the row and column and lets CutText decide whether the cell is cut. An empty
// text means no tooltip.
CellTooltips::CellTooltips(GtkTreeView* view, RowText row_text)
    : view_(view), row_text_(std::move(row_text)) {
  gtk_widget_set_has_tooltip(GTK_WIDGET(view_), TRUE);
  g_signal_connect(view_, "query-tooltip", G_CALLBACK(OnQueryTooltip), this);
}

std::string CellTooltips::Tooltip(int* x, int* y, bool keyboard,
                                  GtkTreePath** path,
                                  GtkTreeViewColumn** column) const {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_view_get_tooltip_context(view_, x, y, keyboard, &model, path,
                                         &iter)) {
    return "";
  }
  if (keyboard) {
    // A keyboard tooltip has no pointer position, so the cursor's column counts; it may be null,
    // which CutText accepts.
    gtk_tree_view_get_cursor(view_, nullptr, column);
  } else {
    // The context call above has converted x and y to the bin window coordinates that this one
    // expects.
    gtk_tree_view_get_path_at_pos(view_, *x, *y, nullptr, column, nullptr,
                                  nullptr);
  }
  std::string text = CutText(*path, &iter, *column);
  if (!text.empty()) return text;
  *column = nullptr;  // the row's tooltip
  return row_text_(gtk_tree_path_get_indices(*path)[0]);
}

std::string CellTooltips::CutText(GtkTreePath* path, GtkTreeIter* iter,
                                  GtkTreeViewColumn* column) const {
  if (column == nullptr) return "";
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  GtkCellRenderer* cell = GTK_CELL_RENDERER(cells->data);
  // Frees only the list; the renderers still belong to the column.
  g_list_free(cells);
  if (!GTK_IS_CELL_RENDERER_TEXT(cell)) return "";
  // One renderer serves all the column's rows, so it must be loaded with this row's values before
  // its text is read.
  gtk_tree_view_column_cell_set_cell_data(
      column, gtk_tree_view_get_model(view_), iter, FALSE, FALSE);
  gchar* text = nullptr;
  PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
  g_object_get(cell, "text", &text, "ellipsize", &ellipsize, nullptr);
  // g_object_get hands out a copy of the string, freed here on every return path.
  const GCharPtr owned(text);
  if (text == nullptr || ellipsize == PANGO_ELLIPSIZE_NONE) return "";
  GObjectPtr<PangoLayout> layout(
      gtk_widget_create_pango_layout(GTK_WIDGET(view_), text));
  gint width = 0;
  pango_layout_get_pixel_size(layout.get(), &width, nullptr);
  GdkRectangle area;
  gtk_tree_view_get_cell_area(view_, path, column, &area);
  // The padding applies on both sides: text 95 pixels wide with an xpad of 3 needs 101, so it is
  // cut in an area of 100 but not in one of 101.
  return width + 2 * cell->xpad > area.width ? text : "";
}

gboolean CellTooltips::OnQueryTooltip(GtkWidget*, gint x, gint y,
                                      gboolean keyboard, GtkTooltip* tooltip,
                                      gpointer self) {
  // Stays false when Tooltip throws, so GTK then shows nothing.
  bool shown = false;
  Dispatch([&] {
    const auto* tips = static_cast<CellTooltips*>(self);
    GtkTreePath* path = nullptr;
    GtkTreeViewColumn* column = nullptr;
    const std::string text = tips->Tooltip(&x, &y, keyboard, &path, &column);
    shown = !text.empty();
    if (shown) {
      gtk_tooltip_set_text(tooltip, text.c_str());
      // Ties the tooltip to the cell's area, or to the whole row when column is null.
      gtk_tree_view_set_tooltip_cell(tips->view_, tooltip, path, column,
                                     nullptr);
    }
    if (path) gtk_tree_path_free(path);
  });
  return shown;
}

}  // namespace frostle
