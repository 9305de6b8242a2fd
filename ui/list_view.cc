// SPDX-License-Identifier: MIT
#include "ui/list_view.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstdlib>

#include "ui/application.h"

namespace frostle {

// Runs a tree view as a flat list of string rows. The texts live in store_ and each row's mark in
// marks_, which Append, Remove and Assign change together so that an index means the same row in
// both. A mark shows through the sign column, the tooltips and the accessible cell. Edits come
// back through an Editable per column: OnEditingStarted notes the row, OnEdited passes on the
// text, and TabFrom ends one edit and starts the next.
ListView::ListView(GtkTreeView* view, int columns)
    : view_(view), columns_(columns), tooltips_(view, [this](size_t row) {
        return row < marks_.size() ? marks_[row] : "";
      }) {
  std::vector<GType> types(columns, G_TYPE_STRING);
  store_.reset(gtk_list_store_newv(columns, types.data()));
  gtk_tree_view_set_model(view_, GTK_TREE_MODEL(store_.get()));
  g_signal_connect(view_, "row-activated", G_CALLBACK(OnRowActivated), this);
}

void ListView::AddTextColumn(const char* title, int column, Edited edited) {
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  GtkTreeViewColumn* view_column = gtk_tree_view_column_new_with_attributes(
      title, renderer, "text", column, nullptr);
  gtk_tree_view_column_set_resizable(view_column, TRUE);
  gtk_tree_view_column_set_expand(view_column, TRUE);
  // The append returns the new number of columns, so the new one's index is one less. It is the
  // position in the view, which may differ from the model's column.
  const int index = gtk_tree_view_append_column(view_, view_column) - 1;
  if (!edited) return;
  g_object_set(renderer, "editable", TRUE, nullptr);
  // GTK keeps the raw pointer, so each Editable has its own allocation and stays put when the
  // vector grows. Their order, that of the calls, is the order TabFrom steps through.
  editable_.push_back(
      std::make_unique<Editable>(Editable{this, index, std::move(edited)}));
  g_signal_connect(renderer, "edited", G_CALLBACK(OnEdited),
                   editable_.back().get());
  g_signal_connect(renderer, "editing-started", G_CALLBACK(OnEditingStarted),
                   editable_.back().get());
}

void ListView::AddNumberColumn(const char* title, int column) {
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  g_object_set(renderer, "xalign", 1.0, nullptr);
  GtkTreeViewColumn* view_column = gtk_tree_view_column_new_with_attributes(
      title, renderer, "text", column, nullptr);
  gtk_tree_view_append_column(view_, view_column);
}

void ListView::Shorten(int view_column, int min_chars) {
  GList* cells = gtk_cell_layout_get_cells(
      GTK_CELL_LAYOUT(gtk_tree_view_get_column(view_, view_column)));
  // An ellipsized cell asks for little width by itself; width-chars keeps room for min_chars
  // characters.
  g_object_set(cells->data, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars",
               min_chars, nullptr);
  g_list_free(cells);
}

void ListView::AddSignColumn(const char* title, const char* sign,
                             const char* name) {
  GtkCellRenderer* renderer = gtk_cell_renderer_pixbuf_new();
  GtkTreeViewColumn* view_column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(view_column, title);
  gtk_tree_view_column_pack_start(view_column, renderer, FALSE);
  // The sign is worked out from marks_ at drawing time, as the store has no column for it.
  gtk_tree_view_column_set_cell_data_func(view_column, renderer, ShowSign, this,
                                          nullptr);
  sign_view_column_ = gtk_tree_view_append_column(view_, view_column) - 1;
  sign_ = sign;
  sign_name_ = name;
}

void ListView::ShowSign(GtkTreeViewColumn*, GtkCellRenderer* cell,
                        GtkTreeModel* model, GtkTreeIter* iter, gpointer self) {
  const auto* list = static_cast<ListView*>(self);
  GtkTreePath* path = gtk_tree_model_get_path(model, iter);
  const size_t row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  // A row added while the view is attached is in the store before Append extends marks_, so the
  // index needs the check.
  const bool marked = row < list->marks_.size() && !list->marks_[row].empty();
  // The column's rows share one renderer, so an unmarked row must clear the icon that another one
  // set.
  g_object_set(cell, "stock-id", marked ? list->sign_.c_str() : nullptr,
               nullptr);
}

void ListView::Mark(size_t row, const std::string& text) {
  if (row >= marks_.size()) return;
  marks_[row] = text;
  DescribeSign(row, text);
  // marks_ is outside the model, so no row-changed signal would redraw the sign.
  gtk_widget_queue_draw(GTK_WIDGET(view_));
}

void ListView::DescribeSign(size_t row, const std::string& text) {
  // Tooltips are no windows that screen readers list; the cell tells.
  AtkObject* table = gtk_widget_get_accessible(GTK_WIDGET(view_));
  if (!ATK_IS_TABLE(table)) return;  // no screen reader's modules
  AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), static_cast<gint>(row),
                                     sign_view_column_);
  if (cell == nullptr) return;
  atk_object_set_name(cell, text.empty() ? "" : sign_name_.c_str());
  atk_object_set_description(cell, text.c_str());
  g_object_unref(cell);
}

size_t ListView::Size() const {
  return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store_.get()), nullptr);
}

void ListView::Assign(const std::vector<std::vector<std::string>>& rows) {
  // Filled apart from the view, which would otherwise follow each row.
  g_object_ref(store_.get());
  // Detaching the model drops the selection and the cursor, so a caller that wants them must set
  // them again.
  gtk_tree_view_set_model(view_, nullptr);
  gtk_list_store_clear(store_.get());
  marks_.clear();
  for (const auto& row : rows) Append(row);
  gtk_tree_view_set_model(view_, GTK_TREE_MODEL(store_.get()));
  g_object_unref(store_.get());
}

void ListView::Append(const std::vector<std::string>& row) {
  GtkTreeIter iter;
  gtk_list_store_append(store_.get(), &iter);
  marks_.emplace_back();
  // With 3 columns, a row of 2 texts leaves the third cell null, which Get reads as "", and a row
  // of 5 loses its last 2.
  for (int column = 0; column < columns_ && size_t(column) < row.size();
       ++column) {
    gtk_list_store_set(store_.get(), &iter, column, row[column].c_str(), -1);
  }
}

bool ListView::IterAt(size_t row, GtkTreeIter* iter) const {
  return gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_.get()), iter,
                                       nullptr, static_cast<gint>(row));
}

// Later rows move up by one, so a caller removing several should go from the last: once row 1 is
// gone, the old row 3 is row 2.
void ListView::Remove(size_t row) {
  GtkTreeIter iter;
  if (!IterAt(row, &iter)) return;
  gtk_list_store_remove(store_.get(), &iter);
  marks_.erase(marks_.begin() + row);
}

std::string ListView::Get(size_t row, int column) const {
  GtkTreeIter iter;
  if (!IterAt(row, &iter)) return "";
  gchar* text = nullptr;
  // GTK hands out a copy of a string cell, which owned frees after the result is made.
  gtk_tree_model_get(GTK_TREE_MODEL(store_.get()), &iter, column, &text, -1);
  const GCharPtr owned(text);
  return text ? text : "";
}

void ListView::Set(size_t row, int column, const std::string& text) {
  GtkTreeIter iter;
  if (!IterAt(row, &iter)) return;
  gtk_list_store_set(store_.get(), &iter, column,
                     text.empty() ? nullptr : text.c_str(), -1);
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
  // The cursor counts only when nothing is selected; it stays null in a list without one, leaving
  // the result empty.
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
  // Done before the lookup, so a row past the end leaves nothing selected.
  gtk_tree_selection_unselect_all(selection);
  if (IterAt(row, &iter)) gtk_tree_selection_select_iter(selection, &iter);
}

void ListView::Select(const std::vector<size_t>& rows) {
  if (rows.empty()) return;
  GtkTreePath* path = gtk_tree_path_new_from_indices(rows.front(), -1);
  // Setting the cursor reduces the selection to this row, so it must come before the loop that
  // adds the others.
  gtk_tree_view_set_cursor(view_, path, nullptr, FALSE);
  gtk_tree_view_scroll_to_cell(view_, path, nullptr, FALSE, 0, 0);
  gtk_tree_path_free(path);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(view_);
  GtkTreeIter iter;
  for (size_t row : rows) {
    if (IterAt(row, &iter)) gtk_tree_selection_select_iter(selection, &iter);
  }
}

void ListView::StartEditing(size_t row, int view_column) {
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  // A row just added has no place on screen until the view is laid out
  // again, and so no cell to edit: start once it is.
  struct Editing {
    // A reference of its own, so the view object is still there when the callback runs, even if
    // its window is gone.
    GObjectPtr<GtkTreeView> view;
    gint row;
    int column;
  };
  auto* editing =
      new Editing{GObjectPtr<GtkTreeView>(GTK_TREE_VIEW(g_object_ref(view_))),
                  static_cast<gint>(row), view_column};
  // A larger number is a lower priority in GLib, so this runs after the pending layout, and once.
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

void ListView::FitRows(int rows) {
  // A row is as high as a line of text in a cell, with the line that marks
  // the focus around it and the gap between rows.
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  g_object_ref_sink(cell);
  g_object_set(cell, "text", "Ag", nullptr);
  gtk_widget_ensure_style(GTK_WIDGET(view_));
  gint height = 0;
  gint gap = 0;
  gtk_cell_renderer_get_size(cell, GTK_WIDGET(view_), nullptr, nullptr, nullptr,
                             nullptr, &height);
  g_object_unref(cell);
  gint focus = 0;
  gtk_widget_style_get(GTK_WIDGET(view_), "vertical-separator", &gap,
                       "focus-line-width", &focus, nullptr);
  // The list's frame, a scrolled window, has a border too.
  GtkWidget* frame = gtk_widget_get_parent(GTK_WIDGET(view_));
  gtk_widget_ensure_style(frame);
  // With rows 5, height 17, focus 1, gap 2 and ythickness 2 this asks for 5 * 21 + 4 = 109 pixels;
  // -1 leaves the width alone. The view must already sit in its frame.
  gtk_widget_set_size_request(frame, -1,
                              std::max(rows, 1) * (height + 2 * focus + gap) +
                                  2 * gtk_widget_get_style(frame)->ythickness);
}

// With editable view columns 1 and 2, Tab in row 3 goes from column 1 to 2, then to column 1 of
// row 4; Shift+Tab from column 1 goes to column 2 of row 2.
void ListView::TabFrom(GtkCellEditable* editable, int view_column, bool back) {
  size_t row = editing_row_;
  auto at = std::find_if(
      editable_.begin(), editable_.end(),
      [&](const auto& e) { return e->view_column == view_column; });
  if (!back && ++at == editable_.end()) {
    at = editable_.begin();
    ++row;
  } else if (back && at-- == editable_.begin()) {
    at = editable_.end() - 1;
    --row;  // before row 0: past every row, so none
  }
  // Ends the edit as Enter does, keeping the text.
  gtk_cell_editable_editing_done(editable);
  gtk_cell_editable_remove_widget(editable);
  // Size is asked after the edit has ended, so rows that its handler added or removed count.
  if (row < Size()) StartEditing(row, (*at)->view_column);
}

// The store is left alone here: the edited handler must call Set if the new text is to stay. A
// flat list's path is just the row, so "4" gives 4.
void ListView::OnEdited(GtkCellRendererText*, gchar* path, gchar* text,
                        gpointer editable) {
  Dispatch([&] {
    static_cast<Editable*>(editable)->edited(std::strtoul(path, nullptr, 10),
                                             text);
  });
}

void ListView::OnEditingStarted(GtkCellRenderer*, GtkCellEditable* editable,
                                gchar* path, gpointer column) {
  static_cast<Editable*>(column)->list->editing_row_ =
      std::strtoul(path, nullptr, 10);
  g_signal_connect(editable, "key-press-event", G_CALLBACK(OnEditingKey),
                   column);
}

gboolean ListView::OnEditingKey(GtkWidget* entry, GdkEventKey* key,
                                gpointer column) {
  if (key->keyval != GDK_Tab && key->keyval != GDK_KP_Tab &&
      key->keyval != GDK_ISO_Left_Tab) {
    return FALSE;
  }
  // Shift+Tab may arrive as ISO_Left_Tab or as Tab with the Shift bit.
  const bool back =
      key->keyval == GDK_ISO_Left_Tab || (key->state & GDK_SHIFT_MASK);
  Dispatch([&] {
    auto* editable = static_cast<Editable*>(column);
    editable->list->TabFrom(GTK_CELL_EDITABLE(entry), editable->view_column,
                            back);
  });
  // TRUE keeps the entry from moving the focus, which Tab would do by default.
  return TRUE;
}

void ListView::OnRowActivated(GtkTreeView*, GtkTreePath* path,
                              GtkTreeViewColumn*, gpointer self) {
  Dispatch([&] {
    const auto* list = static_cast<ListView*>(self);
    if (list->activated_) list->activated_(gtk_tree_path_get_indices(path)[0]);
  });
}

}  // namespace frostle
