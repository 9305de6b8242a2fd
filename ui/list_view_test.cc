// SPDX-License-Identifier: MIT
// The list view in a window of its own, under the real pointer: tooltips
// and the height it asks for.
#include "ui/list_view.h"

#include <gtest/gtest.h>

#include <optional>

#include "testing/gui_test_util.h"

namespace frostle {
namespace {

// Drives a ListView in a real window and checks what the user would see: which tooltip comes up
// under the pointer, and how tall the scrolled frame is. The fixture builds the window and the
// list; a test fills the list and then calls Show(), since cell areas and pointer moves mean
// nothing before the view is mapped. Tooltips are observed from outside, by searching GTK's
// toplevel windows for their label.
enum Column { kName, kColumns };
// View columns count in the order the fixture adds them, the sign first: the name is view column 1
// but store column 0.
enum ViewColumn { kSignView, kNameView };

// The text of the first label in widget, or "".
std::string LabelIn(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  std::string text;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child && text.empty(); child = child->next) {
      text = LabelIn(GTK_WIDGET(child->data));
    }
    g_list_free(children);
  }
  return text;
}

// The text of the tooltip shown, or "" when none is.
std::string ShownTooltip() {
  std::string text;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    GtkWidget* widget = GTK_WIDGET(window->data);
    // A tooltip window that is hidden can stay among the toplevels, so only a mapped one counts as
    // shown.
    if (gtk_widget_get_mapped(widget) &&
        std::string(gtk_widget_get_name(widget)) == "gtk-tooltip") {
      text = LabelIn(widget);
    }
  }
  g_list_free(windows);
  return text;
}

class ListViewTest : public ::testing::Test {
 protected:
  ListViewTest() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 240, -1);
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    frame_ = gtk_scrolled_window_new(nullptr, nullptr);
    // Without horizontal scrolling a long name has to be cut short to fit the narrow window.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frame_),
                                   GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(frame_),
                                        GTK_SHADOW_IN);
    view_ = GTK_TREE_VIEW(gtk_tree_view_new());
    gtk_tree_view_set_headers_visible(view_, FALSE);
    gtk_container_add(GTK_CONTAINER(frame_), GTK_WIDGET(view_));
    // Packed without expanding, the frame gets the height it asks for, not whatever the window has
    // left.
    gtk_box_pack_start(GTK_BOX(box), frame_, FALSE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    list_.emplace(view_, kColumns);
    list_->AddSignColumn("", GTK_STOCK_DIALOG_WARNING, "Warning");
    list_->AddTextColumn("Name", kName);
    list_->Shorten(kNameView, 4);
  }
  ~ListViewTest() override {
    // The list goes first, while the view it works on still exists.
    list_.reset();
    gtk_widget_destroy(window_);
  }

  void Show() {
    gtk_widget_show_all(window_);
    ASSERT_TRUE(PumpUntil([&] {
      return gtk_widget_get_mapped(GTK_WIDGET(view_)) &&
             gtk_tree_view_get_bin_window(view_) != nullptr;
    }));
    FlushEvents();
  }

  // The area of the cell at row, view column, within the list's rows.
  GdkRectangle Area(size_t row, int view_column) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(
        view_, path, gtk_tree_view_get_column(view_, view_column), &area);
    gtk_tree_path_free(path);
    return area;
  }

  // Moves the pointer off the window, then over the middle of the cell at
  // row, view column, and waits for a tooltip: its text.
  std::string TooltipOver(size_t row, int view_column) {
    // A tooltip left from an earlier cell would otherwise be taken for this one's.
    MovePointerTo(1000, 700);
    EXPECT_TRUE(PumpUntil([] { return ShownTooltip().empty(); }));
    const GdkRectangle cell = Area(row, view_column);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_tree_view_get_bin_window(view_), &x, &y);
    // Cell areas are relative to the bin window, so its origin on the screen is added: origin 300,
    // cell x 20 and width 100 give 370.
    MovePointerTo(x + cell.x + cell.width / 2, y + cell.y + cell.height / 2);
    std::string text;
    PumpUntil([&] { return !(text = ShownTooltip()).empty(); });
    return text;
  }

  GtkWidget* window_;
  GtkWidget* frame_;
  GtkTreeView* view_;
  std::optional<ListView> list_;
};

TEST_F(ListViewTest, ShowsATextCutShortWholeAndElseTheRowsTooltip) {
  std::string name;
  // Ten times 12 characters make 120, far wider than the window.
  for (int k = 0; k < 10; ++k) name += "Bartholomew ";
  list_->Assign({{"Anna"}, {name}});
  list_->Mark(0, "On two lines");
  Show();
  EXPECT_EQ(TooltipOver(1, kNameView), name);
  EXPECT_EQ(TooltipOver(0, kSignView), "On two lines");
  EXPECT_EQ(TooltipOver(0, kNameView), "On two lines");
}

TEST_F(ListViewTest, AsksForTheHeightOfTheRowsItIsToShow) {
  for (int rows : {1, 3}) {
    SCOPED_TRACE(rows);
    // Five rows exceed both counts tried, so the height has to come from FitRows().
    list_->Assign(std::vector<std::vector<std::string>>(5, {"Anna"}));
    list_->FitRows(rows);
    Show();
    ASSERT_TRUE(PumpUntil([&] {
      GtkRequisition asked;
      gtk_widget_size_request(frame_, &asked);
      GtkAllocation given;
      gtk_widget_get_allocation(frame_, &given);
      return given.height == asked.height;
    }));
    GdkRectangle shown;
    gtk_tree_view_get_visible_rect(view_, &shown);
    const GdkRectangle last = Area(rows - 1, kNameView);
    // The last wanted row must end where the visible part ends: with rows 20 pixels high, row 2
    // ends at 40 + 20 = 60.
    EXPECT_EQ(last.y + last.height, shown.height);
  }
}

}  // namespace
}  // namespace frostle
