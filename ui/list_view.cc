// SPDX-License-Identifier: MIT
#include "ui/list_view.h"

#include <cstdlib>

#include "ui/application.h"

namespace frostle {

ListView::ListView(GtkTreeView* view, int columns)
    : view_(view), columns_(columns) {
  std::vector<GType> types(columns, G_TYPE_STRING);
  store_.reset(gtk_list_store_newv(columns, types.data()));
  gtk_tree_view_set_model(view_, GTK_TREE_MODEL(store_.get()));
}

ListView::~ListView() {
  GList* columns = gtk_tree_view_get_columns(view_);
  for (GList* column = columns; column; column = column->next) {
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column->data));
    for (GList* cell = cells; cell; cell = cell->next) {
      g_signal_handlers_disconnect_matched(
          cell->data, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
          reinterpret_cast<gpointer>(OnEdited), nullptr);
    }
    g_list_free(cells);
  }
  g_list_free(columns);
}

void ListView::AddTextColumn(const char* title, int column, Edited edited) {
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  if (edited) {
    g_object_set(renderer, "editable", TRUE, nullptr);
    edited_.push_back(std::make_unique<Edited>(std::move(edited)));
    g_signal_connect(renderer, "edited", G_CALLBACK(OnEdited),
                     edited_.back().get());
  }
  GtkTreeViewColumn* view_column = gtk_tree_view_column_new_with_attributes(
      title, renderer, "text", column, nullptr);
  gtk_tree_view_column_set_resizable(view_column, TRUE);
  gtk_tree_view_column_set_expand(view_column, TRUE);
  gtk_tree_view_append_column(view_, view_column);
}

void ListView::AddIconColumn(const char* title, int column, int tooltip) {
  GtkCellRenderer* renderer = gtk_cell_renderer_pixbuf_new();
  GtkTreeViewColumn* view_column = gtk_tree_view_column_new_with_attributes(
      title, renderer, "stock-id", column, nullptr);
  icon_view_column_ = gtk_tree_view_append_column(view_, view_column) - 1;
  gtk_tree_view_set_tooltip_column(view_, tooltip);
  tooltip_column_ = tooltip;
}

void ListView::DescribeIcon(size_t row, const std::string& text) {
  // Tooltips are no windows that screen readers list; the cell tells.
  AtkObject* table = gtk_widget_get_accessible(GTK_WIDGET(view_));
  if (!ATK_IS_TABLE(table)) return;  // no screen reader's modules
  AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), static_cast<gint>(row),
                                     icon_view_column_);
  if (cell == nullptr) return;
  atk_object_set_description(cell, text.c_str());
  g_object_unref(cell);
}

size_t ListView::Size() const {
  return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store_.get()), nullptr);
}

void ListView::Assign(const std::vector<std::vector<std::string>>& rows) {
  // Filled apart from the view, which would otherwise follow each row.
  g_object_ref(store_.get());
  gtk_tree_view_set_model(view_, nullptr);
  gtk_list_store_clear(store_.get());
  for (const auto& row : rows) Append(row);
  gtk_tree_view_set_model(view_, GTK_TREE_MODEL(store_.get()));
  g_object_unref(store_.get());
}

void ListView::Append(const std::vector<std::string>& row) {
  GtkTreeIter iter;
  gtk_list_store_append(store_.get(), &iter);
  for (int column = 0; column < columns_ && size_t(column) < row.size();
       ++column) {
    gtk_list_store_set(store_.get(), &iter, column, row[column].c_str(), -1);
  }
}

bool ListView::IterAt(size_t row, GtkTreeIter* iter) const {
  return gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_.get()), iter,
                                       nullptr, static_cast<gint>(row));
}

void ListView::Remove(size_t row) {
  GtkTreeIter iter;
  if (IterAt(row, &iter)) gtk_list_store_remove(store_.get(), &iter);
}

std::string ListView::Get(size_t row, int column) const {
  GtkTreeIter iter;
  if (!IterAt(row, &iter)) return "";
  gchar* text = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(store_.get()), &iter, column, &text, -1);
  const GCharPtr owned(text);
  return text ? text : "";
}

void ListView::Set(size_t row, int column, const std::string& text) {
  GtkTreeIter iter;
  if (!IterAt(row, &iter)) return;
  gtk_list_store_set(store_.get(), &iter, column,
                     text.empty() ? nullptr : text.c_str(), -1);
  if (column == tooltip_column_) DescribeIcon(row, text);
}

std::vector<size_t> ListView::Selected() const {
  GList* paths = gtk_tree_selection_get_selected_rows(
      gtk_tree_view_get_selection(view_), nullptr);
  std::vector<size_t> rows;
  for (GList* p = paths; p; p = p->next) {
    rows.push_back(
        gtk_tree_path_get_indices(static_cast<GtkTreePath*>(p->data))[0]);
  }
  g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  return rows;
}

std::vector<size_t> ListView::SelectedOrCursor() const {
  std::vector<size_t> rows = Selected();
  GtkTreePath* cursor = nullptr;
  if (rows.empty()) gtk_tree_view_get_cursor(view_, &cursor, nullptr);
  if (cursor) {
    rows.push_back(gtk_tree_path_get_indices(cursor)[0]);
    gtk_tree_path_free(cursor);
  }
  return rows;
}

void ListView::Select(size_t row) {
  GtkTreeIter iter;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(view_);
  gtk_tree_selection_unselect_all(selection);
  if (IterAt(row, &iter)) gtk_tree_selection_select_iter(selection, &iter);
}

void ListView::StartEditing(size_t row, int view_column) {
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  // A row just added has no place on screen until the view is laid out
  // again, and so no cell to edit: start once it is.
  struct Editing {
    GObjectPtr<GtkTreeView> view;
    gint row;
    int column;
  };
  auto* editing =
      new Editing{GObjectPtr<GtkTreeView>(GTK_TREE_VIEW(g_object_ref(view_))),
                  static_cast<gint>(row), view_column};
  g_idle_add_full(
      GTK_PRIORITY_RESIZE + 1,
      [](gpointer data) -> gboolean {
        const std::unique_ptr<Editing> editing(static_cast<Editing*>(data));
        GtkTreePath* path = gtk_tree_path_new_from_indices(editing->row, -1);
        GtkTreeView* view = editing->view.get();
        gtk_tree_view_set_cursor(
            view, path, gtk_tree_view_get_column(view, editing->column), TRUE);
        gtk_tree_path_free(path);
        return G_SOURCE_REMOVE;
      },
      editing, nullptr);
}

void ListView::OnEdited(GtkCellRendererText*, gchar* path, gchar* text,
                        gpointer edited) {
  Dispatch([&] {
    (*static_cast<Edited*>(edited))(std::strtoul(path, nullptr, 10), text);
  });
}

}  // namespace frostle
