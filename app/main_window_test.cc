// SPDX-License-Identifier: MIT
#include "app/main_window.h"

// GoogleTest before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>
//
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "draw/version.h"
#include "testing/gui_test_util.h"
#include "testing/test_util.h"
#include "ui/application.h"
#include "ui/gtk_ptr.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

// Drives the real window on an X display with pointer and key input, then checks widgets, screen
// pixels, window properties and result files. The fixture makes a new form for each test and parks
// the pointer away from it, so hover hints appear only when a test asks for them. Input and window
// changes arrive through the event loop, so checks follow PumpUntil or FlushEvents. A
// DialogAnswerer is set up before the click that opens a dialog, and ClickAndAnswer returns once
// its answers are used or the wait has ended.
constexpr const char* kFirstStatus = "Please select a file to Frostle";
constexpr const char* kFrostleHint =
    "Select \"Frostle It!\" to Frostle the selected file";

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the window description and sets the first status, so it has to precede CreateForm.
    InitializeMainWindowUnit();
    RegisterResource("MAINICON", "ICO",
                     "/org/frostle/FrostleIt2/frostle-it.ico");
    Application::Instance().Initialize(nullptr, nullptr);
    // The fixture only borrows the form; the pointer must not be used after DestroyForms.
    form_ = &Application::Instance().CreateForm<TForm1>();
    // Moved before the window appears at 50, 50. A pointer resting on a button would replace the
    // first status with a hint.
    MovePointerTo(1000, 700);
    form_->Show();
    // Sizes and screen positions mean little before the window is mapped. A fatal failure here
    // also keeps the test body from running.
    ASSERT_TRUE(PumpUntil([this] { return gtk_widget_get_mapped(Window()); }));
    FlushEvents();
  }

  void TearDown() override {
    // StatusText is a global that outlives the form, so each test clears it here and SetUp fills
    // it again.
    FinalizeMainWindowUnit();
    Application::Instance().DestroyForms();
    FlushEvents();
  }

  GtkWidget* Window() const { return GTK_WIDGET(form_->Window()); }

  // The text the status bar really shows.
  std::string ShownStatus() const {
    // The message area is a box whose first child is the label. Reading that label, not
    // StatusText, is what lets the tests tell a passing hint from the stored status.
    GtkWidget* label =
        gtk_statusbar_get_message_area(form_->StatusBar1.widget());
    GList* children = gtk_container_get_children(GTK_CONTAINER(label));
    const std::string text = gtk_label_get_text(GTK_LABEL(children->data));
    // Frees only the list; the widgets in it belong to the container. The text has been copied by
    // then.
    g_list_free(children);
    return text;
  }

  // Clicks widget and waits until the answerer has answered its dialogs.
  void ClickAndAnswer(GtkWidget* widget, DialogAnswerer& answerer) {
    Click(widget);
    // A missing dialog is a non-fatal failure, so the caller goes on. Callers that index seen()
    // therefore check its size first or use at().
    EXPECT_TRUE(PumpUntil([&] { return answerer.done(); }));
    FlushEvents();
  }

  DialogAnswerer::Answer Ok() { return Respond(GTK_RESPONSE_OK); }

  // Given to a DialogAnswerer, this fills the status of each SeenDialog, which shows what the bar
  // read while the box was up. It captures the fixture, so it is good for the current test only.
  std::function<std::string()> StatusProbe() {
    return [this] { return ShownStatus(); };
  }

  TForm1* form_ = nullptr;
};

TEST_F(MainWindowTest, StartsWithItsTitleSizePlaceAndFirstStatus) {
  EXPECT_STREQ(gtk_window_get_title(form_->Window()), "Frostle It 2");
  GtkAllocation client;
  gtk_widget_get_allocation(Window(), &client);
  // The size agrees with the layout below: the status bar starts at 213 and is 23 high, which
  // makes 236.
  EXPECT_EQ(client.width, 537);
  EXPECT_EQ(client.height, 236);
  int x = 0, y = 0;
  // Gives the position of the client area on the screen, which is compared with the constructor's
  // MoveTo(50, 50).
  gdk_window_get_origin(gtk_widget_get_window(Window()), &x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(form_->EdtFile.Text(), "");
  EXPECT_EQ(ShownStatus(), kFirstStatus);
  EXPECT_EQ(StatusText, kFirstStatus);
  // This asks for the focus widget within its window, so it holds even when the window lacks the
  // keyboard focus.
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(form_->BtnSelect)));
  EXPECT_FALSE(gtk_statusbar_get_has_resize_grip(form_->StatusBar1.widget()));
}

TEST_F(MainWindowTest, PlacesEveryControlWhereTheLayoutSays) {
  // The numbers interlock: Santa ends at 159 where the first gift starts, the gifts follow at 159,
  // 285 and 411 in steps of 126, and the last ends at 537, the window's width. Santa's bottom, 7 +
  // 206 = 213, is the top of the status bar. Changing one entry usually means changing its
  // neighbours.
  const struct {
    GtkWidget* widget;
    int x, y, width, height;
  } controls[] = {
      {GTK_WIDGET(form_->ImgSanta), 0, 7, 159, 206},
      {GTK_WIDGET(form_->ImgGift1), 159, 107, 126, 99},
      {GTK_WIDGET(form_->ImgGift2), 285, 107, 126, 99},
      {GTK_WIDGET(form_->ImgGift3), 411, 107, 126, 99},
      {GTK_WIDGET(form_->BtnSelect), 430, 9, 100, 25},
      {GTK_WIDGET(form_->BtnFrostle), 210, 60, 100, 25},
      {GTK_WIDGET(form_->BtnAbout), 320, 60, 100, 25},
      {GTK_WIDGET(form_->BtnQuit), 430, 60, 100, 25},
      {GTK_WIDGET(form_->EdtFile.widget()), 210, 11, 210, 21},
      {GTK_WIDGET(form_->StatusBar1.widget()), 0, 213, 537, 23},
  };
  for (const auto& c : controls) {
    GtkAllocation area;
    gtk_widget_get_allocation(c.widget, &area);
    // Comparing the four values as one vector makes a failure print the whole rectangle.
    EXPECT_EQ((std::vector<int>{area.x, area.y, area.width, area.height}),
              (std::vector<int>{c.x, c.y, c.width, c.height}))
        << NameOf(c.widget);
  }
  // The label's width depends on the font, so only its left edge is fixed. It has 30 pixels, from
  // 180 to 210, before it would reach the field.
  GtkAllocation label;
  gtk_widget_get_allocation(GTK_WIDGET(form_->Label1), &label);
  EXPECT_EQ(label.x, 180);
  EXPECT_LE(label.x + label.width, 210) << "the label ends before the field";
  EXPECT_STREQ(gtk_label_get_text(form_->Label1), "File:");
}

TEST_F(MainWindowTest, ShowsThePicturesWholeAndTheWhiteBackground) {
  for (GtkImage* image :
       {form_->ImgSanta, form_->ImgGift1, form_->ImgGift2, form_->ImgGift3}) {
    // A borrowed pointer that the image still owns, so it is not released here, unlike the
    // screenshot below.
    GdkPixbuf* pixbuf = gtk_image_get_pixbuf(image);
    ASSERT_NE(pixbuf, nullptr) << NameOf(GTK_WIDGET(image));
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf),
              image == form_->ImgSanta ? 159 : 126);
    EXPECT_FALSE(gdk_pixbuf_get_has_alpha(pixbuf)) << "opaque";
  }
  // A point of the client area that no control covers, as drawn on screen.
  GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(
      nullptr, gtk_widget_get_window(Window()), nullptr, 170, 40, 0, 0, 1, 1);
  // The point 170, 40 lies right of Santa, which ends at 159, left of the label at 180 and above
  // the gifts at 107. If the layout changes, it must still fall on bare background.
  ASSERT_NE(shot, nullptr);
  // The first three bytes of the single pixel are red, green and blue; white is 255 in each.
  const guchar* pixel = gdk_pixbuf_get_pixels(shot);
  EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}),
            (std::vector<int>{255, 255, 255}));
  g_object_unref(shot);
}

TEST_F(MainWindowTest, OffersCloseButNeitherMinimiseNorMaximise) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  // False lets the server create the atom if it is not there yet, so the result can be used
  // without a check.
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // Asks for five 32-bit items from offset 0 and leaves the property in place. On success Xlib
  // allocates data, which XFree releases below.
  ASSERT_EQ(XGetWindowProperty(
                display, GDK_WINDOW_XID(gtk_widget_get_window(Window())), hints,
                0, 5, False, hints, &type, &format, &count, &after, &data),
            Success);
  ASSERT_EQ(count, 5u);
  // Xlib returns 32-bit items as an array of long, even where a long has 64 bits. Reading them as
  // 32-bit integers would pick the wrong fields there.
  const auto* values = reinterpret_cast<unsigned long*>(data);
  // Functions: resize 2, move 4, close 32; decorations: border 2,
  // resize handles 4, title 8, menu 16.
  EXPECT_EQ(values[1], 2u | 4u | 32u);
  // The two sums are 38 and 30. The Motif bits for minimise and maximise, 8 and 16 among the
  // functions and 32 and 64 among the decorations, are in neither, and the exact comparison would
  // catch them.
  EXPECT_EQ(values[2], 2u | 4u | 8u | 16u);
  XFree(data);
  GList* icons = gtk_window_get_default_icon_list();
  EXPECT_EQ(g_list_length(icons), 6u);
  // The list is the caller's to free, but the icons in it are not.
  g_list_free(icons);
}

TEST_F(MainWindowTest, KeepsTheStatusBarAlongTheBottomWhenResized) {
  // Larger, then smaller than the controls, which then stay where they are
  // and are clipped.
  for (const auto& size : {std::pair{700, 400}, {300, 150}}) {
    const int width = size.first, height = size.second;
    SCOPED_TRACE(width);
    gtk_window_resize(form_->Window(), width, height);
    // A resize is only a request to the window system, so the new size has to arrive before the
    // children are measured.
    ASSERT_TRUE(PumpUntil([&] {
      GtkAllocation area;
      gtk_widget_get_allocation(Window(), &area);
      return area.width == width && area.height == height;
    }));
    FlushEvents();
    GtkAllocation bar, button;
    gtk_widget_get_allocation(GTK_WIDGET(form_->StatusBar1.widget()), &bar);
    // At 700 by 400 the bar is expected at y 377 and 700 wide; at 300 by 150, at y 127 and 300
    // wide.
    EXPECT_EQ((std::vector<int>{bar.x, bar.y, bar.width, bar.height}),
              (std::vector<int>{0, height - 23, width, 23}));
    gtk_widget_get_allocation(GTK_WIDGET(form_->BtnQuit), &button);
    // In the narrow window the button starts at 430, beyond the right edge at 300, and still must
    // not move.
    EXPECT_EQ((std::vector<int>{button.x, button.y, button.width}),
              (std::vector<int>{430, 60, 100}));
  }
}

TEST_F(MainWindowTest, TabMovesTheFocusInTheLayoutsOrder) {
  // Key presses go to whichever window has the keyboard focus, so the form needs it before the
  // first Tab.
  FocusWindow(form_->Window());
  std::vector<std::string> focused;
  // There are five controls in the chain and the focus starts on BtnSelect, so five presses go
  // once round and end there again.
  for (int i = 0; i < 5; ++i) {
    PressKey(XK_Tab);
    FlushEvents();
    focused.push_back(NameOf(gtk_window_get_focus(form_->Window())));
  }
  EXPECT_EQ(focused,
            (std::vector<std::string>{"BtnFrostle", "BtnAbout", "BtnQuit",
                                      "EdtFile", "BtnSelect"}));
}

TEST_F(MainWindowTest, EnterAndEscapeInThePathFieldClickNoButton) {
  TempDir dir;
  // The file holds a valid list, so an unwanted click on the draw button would really leave a
  // results file to find.
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  form_->EdtFile.SetText(dir / "party.txt");
  gtk_widget_grab_focus(GTK_WIDGET(form_->EdtFile.widget()));
  FocusWindow(form_->Window());
  // Any box that a key opened would fail the test here, and be closed.
  DialogAnswerer no_dialogs({});
  for (unsigned key : {XK_Return, XK_KP_Enter, XK_Escape}) {
    SCOPED_TRACE(key);
    PressKey(key);
    // The key is handled, and with it any click it could have made.
    FlushEvents();
    // Each line rules out a different click: a draw would write this file or change the status,
    // and Quit would close the window.
    EXPECT_FALSE(PathExists(dir / "frostled-party.txt"));
    EXPECT_EQ(ShownStatus(), kFirstStatus);
    EXPECT_TRUE(gtk_widget_get_visible(Window()));
  }
}

// True when the pointer is over button, as GTK and the X server both see it:
// the button shows itself lit, and the server puts the pointer in its
// window.
bool IsUnderThePointer(GtkButton* button) {
  // The lit state shows that GTK has handled the enter event, which the server's pointer position
  // alone would not prove.
  if (gtk_widget_get_state(GTK_WIDGET(button)) != GTK_STATE_PRELIGHT) {
    return false;
  }
  GtkAllocation area;
  gtk_widget_get_allocation(GTK_WIDGET(button), &area);
  int x = 0, y = 0;
  // A GTK button draws in its parent's window, so the pointer and the allocation share one
  // coordinate system and can be compared directly.
  gdk_window_get_pointer(gtk_widget_get_window(GTK_WIDGET(button)), &x, &y,
                         nullptr);
  // The right and bottom edges are excluded: a button at x 430 with width 100 covers 430 to 529.
  return x >= area.x && x < area.x + area.width && y >= area.y &&
         y < area.y + area.height;
}

TEST_F(MainWindowTest, HoverHintsFollowThePointerAndLeaveTheStatusText) {
  const struct {
    GtkButton* button;
    const char* hint;
  } buttons[] = {
      {form_->BtnSelect, "Select a file to Frostle"},
      {form_->BtnFrostle, kFrostleHint},
      {form_->BtnAbout, "About Frostle It 2"},
      {form_->BtnQuit, "Quit Frostle It 2"},
  };
  // The pointer goes straight from one button to the next: each leave
  // brings the status text back, then the next enter shows its hint.
  for (const auto& b : buttons) {
    SCOPED_TRACE(NameOf(GTK_WIDGET(b.button)));
    MovePointerTo(GTK_WIDGET(b.button));
    // Separates a pointer that never arrived from a hint that was not shown, so a failure names
    // the right cause.
    ASSERT_TRUE(PumpUntil([&] { return IsUnderThePointer(b.button); }))
        << "the pointer is not over the button";
    EXPECT_TRUE(PumpUntil([&] { return ShownStatus() == b.hint; }));
  }
  MovePointerTo(1000, 700);
  ASSERT_TRUE(PumpUntil([&] { return !IsUnderThePointer(form_->BtnQuit); }));
  EXPECT_TRUE(PumpUntil([&] { return ShownStatus() == kFirstStatus; }));
  // Four hints have been shown by now, and none may have reached the stored status.
  EXPECT_EQ(StatusText, kFirstStatus);

  // A status set while the pointer is on a button stays when it leaves.
  MovePointerTo(GTK_WIDGET(form_->BtnAbout));
  ASSERT_TRUE(PumpUntil([&] { return IsUnderThePointer(form_->BtnAbout); }));
  // Called while the About hint is showing. Leaving the button then runs RestoreStatus, so the
  // text survives only because SetStatus stored it in StatusText as well; otherwise the first
  // status would come back.
  form_->SetStatus("Frostle complete!");
  MovePointerTo(1000, 700);
  ASSERT_TRUE(PumpUntil([&] { return !IsUnderThePointer(form_->BtnAbout); }));
  EXPECT_EQ(ShownStatus(), "Frostle complete!");
}

TEST_F(MainWindowTest, DrawsTheTypedPathAndReportsInTheRightOrder) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCarla\n");
  gtk_widget_grab_focus(GTK_WIDGET(form_->EdtFile.widget()));
  FocusWindow(form_->Window());
  // Typed key by key and not set with SetText, so this covers the way from the keyboard to the
  // path that the draw gets.
  TypeText(dir / "party.txt");
  EXPECT_EQ(form_->EdtFile.Text(), dir / "party.txt");
  EXPECT_EQ(ShownStatus(), kFirstStatus) << "typing sets no status";

  // The probe reads the bar when the box is seen. Checking the bar after the box has closed could
  // not show which of the two came first.
  DialogAnswerer answerer({Ok()}, StatusProbe());
  ClickAndAnswer(GTK_WIDGET(form_->BtnFrostle), answerer);
  ASSERT_EQ(answerer.seen().size(), 1u);
  const SeenDialog& box = answerer.seen()[0];
  EXPECT_EQ(box.title, "Frostle Complete!");
  EXPECT_EQ(box.text, "The selected file has been successfully frostled.");
  EXPECT_EQ(box.type, GTK_MESSAGE_INFO);
  EXPECT_EQ(box.buttons, std::vector<std::string>{GTK_STOCK_OK});
  EXPECT_EQ(box.status, "Frostle complete!") << "set before the box";
  EXPECT_EQ(StatusText, "Frostle complete!");
  const std::string results = ReadFileBytes(dir / "frostled-party.txt");
  // Three names give four line ends, one more than there are names.
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 4) << results;
}

TEST_F(MainWindowTest, ShowsEachFailureInItsOwnWarningBox) {
  TempDir dir;
  WriteFileBytes(dir / "one.txt", "Anna\n");
  WriteFileBytes(dir / "same.txt", "Anna\nAnna\n");
  // A link planted where the results would go is not followed.
  WriteFileBytes(dir / "two.txt", "Anna\nBert\n");
  // The link's target is relative, so it leads to two.txt beside it. A draw that followed the link
  // would overwrite its own names file, which the last check of this test reads back.
  ASSERT_EQ(::symlink("two.txt", (dir / "frostled-two.txt").c_str()), 0);
  // The cases share one form and run in this order. The first expects the first status because the
  // empty path stops the draw before it sets one; the others name the status that their own run
  // leaves behind. A single name is reported as no names, and two equal names cannot be drawn.
  const struct {
    std::string path;
    std::string title, text, status;
  } cases[] = {
      {"", "Frostle It 2 Warning", "Please choose a file first.", kFirstStatus},
      {dir / "missing.txt", "Unknown File",
       "Unable to locate selected file!\n\nPlease choose a new file.",
       "Select a file to Frostle"},
      {dir / "one.txt", "Frostle It 2 Warning",
       "There are no names in the file to Frostle!\n\nPlease choose a new "
       "file.",
       "Frostling the selected file..."},
      {dir / "same.txt", "Unable To Frostle",
       "Unable to frostle the selected file!",
       "Frostling the selected file..."},
      {dir / "two.txt", "Frostle It 2 Warning",
       "Unable to save the frostle results to file.",
       "Frostling the selected file..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    form_->EdtFile.SetText(c.path);
    // A new answerer for each case, so seen()[0] is that case's box. Return is pressed in the box
    // itself, which also covers closing it from the keyboard.
    DialogAnswerer answerer({PressInDialog(XK_Return)});
    ClickAndAnswer(GTK_WIDGET(form_->BtnFrostle), answerer);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, c.title);
    EXPECT_EQ(answerer.seen()[0].text, c.text);
    EXPECT_EQ(answerer.seen()[0].type, GTK_MESSAGE_WARNING);
    EXPECT_EQ(answerer.seen()[0].parent, form_->Window());
    // The click left the pointer on the draw button, whose hint may cover the status. Moving away
    // brings StatusText back into view.
    MovePointerTo(1000, 700);
    EXPECT_TRUE(PumpUntil([&] { return ShownStatus() == c.status; }));
  }
  EXPECT_FALSE(PathExists(dir / "frostled-one.txt"));
  EXPECT_FALSE(PathExists(dir / "frostled-same.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "two.txt"), "Anna\nBert\n");
}

TEST_F(MainWindowTest, AboutShowsItsSevenLinesAndLeavesTheStatus) {
  DialogAnswerer answerer({PressInDialog(XK_Escape)}, StatusProbe());
  ClickAndAnswer(GTK_WIDGET(form_->BtnAbout), answerer);
  ASSERT_EQ(answerer.seen().size(), 1u);
  const SeenDialog& box = answerer.seen()[0];
  EXPECT_EQ(box.title, "About Frostle It 2");
  EXPECT_EQ(box.type, GTK_MESSAGE_INFO);
  EXPECT_EQ(box.buttons, std::vector<std::string>{GTK_STOCK_OK});
  EXPECT_TRUE(box.text.starts_with(
      "Frostle It 2\n    A simple Secret Santa (Yulemark) utility.\n"
      "Please see the \"Read Me\" for more information.\n\nVersion " +
      std::string(FROSTLE_VERSION) + "\n\n"))
      << box.text;
  // Six line ends separate seven lines, two of them blank; the last line has no line end.
  EXPECT_EQ(std::count(box.text.begin(), box.text.end(), '\n'), 6);
  MovePointerTo(1000, 700);
  EXPECT_TRUE(PumpUntil([&] { return ShownStatus() == kFirstStatus; }));
}

// The file that chooser shows selected, or "".
std::string SelectedFile(GtkFileChooser* chooser) {
  // GTK returns a newly allocated name, or null when nothing is selected. The smart pointer frees
  // it after the copy into the result.
  const GCharPtr name(gtk_file_chooser_get_filename(chooser));
  return name ? name.get() : "";
}

// Chooses path in the file dialog and confirms it. With preselected, first
// waits until the dialog shows *preselected selected, as it does once it
// has read that file's folder, then sets *preselected to what it shows.
DialogAnswerer::Answer Choose(const std::string& path,
                              std::string* preselected = nullptr) {
  // The path is copied into the answer, but preselected is only a pointer, so the caller's string
  // must live until the dialog has been answered.
  return [path, preselected](GtkDialog* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (preselected) {
      // Copied first because *preselected receives the real selection afterwards. If the wait runs
      // out, the caller's comparison then shows what was selected instead.
      const std::string expected = *preselected;
      PumpUntil([&] { return SelectedFile(chooser) == expected; });
      *preselected = SelectedFile(chooser);
    }
    gtk_file_chooser_set_filename(chooser, path.c_str());
    // The chooser selects a file only after it has read the folder. Responding sooner could
    // confirm the old selection or none.
    PumpUntil([&] { return SelectedFile(chooser) == path; });
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  };
}

// The name of the filter that dialog shows.
std::string ShownFilter(GtkDialog* dialog) {
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
  return filter ? gtk_file_filter_get_name(filter) : "";
}

// Picks entry `index` in the dialog's list of filters, as the user does.
void PickFilter(GtkWidget* widget, gpointer index) {
  if (GTK_IS_COMBO_BOX(widget)) {
    GtkComboBox* combo = GTK_COMBO_BOX(widget);
    // The filter list is recognised by having exactly two entries, the number of filters that the
    // form sets. Adding a filter there means changing this number too.
    if (gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo),
                                       nullptr) == 2) {
      // The index travels inside the pointer argument: GINT_TO_POINTER(1) selects the second
      // entry, All Files.
      gtk_combo_box_set_active(combo, GPOINTER_TO_INT(index));
    }
  } else if (GTK_IS_CONTAINER(widget)) {
    // Unlike gtk_container_foreach, forall also visits a container's internal children, where the
    // chooser keeps its parts.
    gtk_container_forall(GTK_CONTAINER(widget), PickFilter, index);
  }
}

TEST_F(MainWindowTest, FileDialogFillsThePathAndRemembersFileAndFilter) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  // What each opening should preselect: nothing, then the file confirmed.
  std::string first_preselected = "", preselected = dir / "party.txt";
  std::string first_filter, filter;
  {
    DialogAnswerer answerer({[&](GtkDialog* dialog) {
      // Read before PickFilter changes it, so this is the filter that the dialog opened with.
      first_filter = ShownFilter(dialog);
      PickFilter(GTK_WIDGET(dialog), GINT_TO_POINTER(1));
      // Choose only builds the answer; the second pair of parentheses runs it on this dialog.
      Choose(dir / "party.txt", &first_preselected)(dialog);
    }});
    ClickAndAnswer(GTK_WIDGET(form_->BtnSelect), answerer);
    EXPECT_EQ(answerer.seen()[0].title, "Select a file to Frostle");
  }
  EXPECT_EQ(first_preselected, "");
  EXPECT_EQ(first_filter, "Text Files (*.txt)");
  EXPECT_EQ(form_->EdtFile.Text(), dir / "party.txt");
  EXPECT_EQ(StatusText, kFrostleHint);
  MovePointerTo(1000, 700);
  EXPECT_TRUE(PumpUntil([&] { return ShownStatus() == kFrostleHint; }));

  // Cancelling changes nothing; the next opening still starts on the file
  // last confirmed, whatever the field holds now, with the filter last
  // chosen.
  // The user looks in another folder before cancelling.
  form_->EdtFile.SetText("");
  TempDir elsewhere;
  {
    DialogAnswerer answerer({[&](GtkDialog* dialog) {
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
      // Moves the dialog away from the confirmed file's folder, so that the third opening has to
      // return to it and cannot pass by staying put.
      gtk_file_chooser_set_current_folder(chooser, elsewhere.path().c_str());
      EXPECT_TRUE(PumpUntil([&] {
        const GCharPtr folder(gtk_file_chooser_get_current_folder(chooser));
        return folder && folder.get() == elsewhere.path();
      }));
      PressInDialog(XK_Escape)(dialog);
    }});
    ClickAndAnswer(GTK_WIDGET(form_->BtnSelect), answerer);
  }
  // Execute reported no choice, so BtnSelectClick returned before it touched the field. The status
  // is still the one from the first opening.
  EXPECT_EQ(form_->EdtFile.Text(), "");
  EXPECT_EQ(StatusText, kFrostleHint);
  {
    DialogAnswerer answerer({[&](GtkDialog* dialog) {
      filter = ShownFilter(dialog);
      // On entry preselected holds the expected path, and on return the one that the dialog really
      // showed.
      Choose(dir / "party.txt", &preselected)(dialog);
    }});
    ClickAndAnswer(GTK_WIDGET(form_->BtnSelect), answerer);
  }
  EXPECT_EQ(preselected, dir / "party.txt");
  EXPECT_EQ(filter, "All Files (*.*)");
  // Only the list is new, and it is freed below; the filters stay with the dialog. Two names after
  // three openings show that the filters are not added again each time.
  GSList* filters =
      gtk_file_chooser_list_filters(form_->FL2OpenDialog.widget());
  std::vector<std::string> names;
  for (GSList* f = filters; f; f = f->next) {
    names.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
  }
  g_slist_free(filters);
  EXPECT_EQ(names, (std::vector<std::string>{"Text Files (*.txt)",
                                             "All Files (*.*)"}));
}

// Collects the tree views inside widget, its internal parts included.
void CollectTreeViews(GtkWidget* widget, gpointer views) {
  if (GTK_IS_TREE_VIEW(widget)) {
    // The gpointer is the caller's vector, passed unchanged through each level of the search. A
    // tree view is not searched any further.
    static_cast<std::vector<GtkTreeView*>*>(views)->push_back(
        GTK_TREE_VIEW(widget));
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), CollectTreeViews, views);
  }
}

// The list of files in the file dialog: the tree view whose rows are files;
// null until it shows a folder.
GtkTreeView* FileList(GtkDialog* dialog) {
  // The dialog can hold other tree views, such as its list of places, so the file list is told
  // apart by a column of type G_TYPE_FILE and not by its position.
  std::vector<GtkTreeView*> views;
  CollectTreeViews(GTK_WIDGET(dialog), &views);
  for (GtkTreeView* view : views) {
    GtkTreeModel* model = gtk_tree_view_get_model(view);

    // A view may have no model yet; the test for null in the condition then skips it.
    for (int c = 0; model && c < gtk_tree_model_get_n_columns(model); ++c) {
      if (gtk_tree_model_get_column_type(model, c) == G_TYPE_FILE) return view;
    }
  }
  return nullptr;
}

// The row of list that shows the file at path, if the list shows it.
std::optional<GtkTreeIter> RowOf(GtkTreeView* list, const std::string& path) {
  GtkTreeModel* model = gtk_tree_view_get_model(list);
  int column = 0;
  // The loop has no upper bound, so list must be a view that FileList returned, which is known to
  // have such a column.
  while (gtk_tree_model_get_column_type(model, column) != G_TYPE_FILE) {
    ++column;
  }
  GtkTreeIter row;
  for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
       more = gtk_tree_model_iter_next(model, &row)) {
    GFile* file = nullptr;
    // The model hands out its own reference to the file, or null for a row without one. The path
    // is taken before that reference is released.
    gtk_tree_model_get(model, &row, column, &file, -1);
    const GCharPtr shown(file ? g_file_get_path(file) : nullptr);
    if (file) g_object_unref(file);
    // The iterator is returned by value and refers to a row of the current model, so use it before
    // the list changes.
    if (shown && shown.get() == path) return row;
  }
  return std::nullopt;
}

// Clicks the row of list that shows the file at path.
void ClickRow(GtkTreeView* list, const std::string& path) {
  // Dereferenced without a check: the file must already be listed, so wait until RowOf finds it
  // before calling this.
  GtkTreeIter row = *RowOf(list, path);
  GtkTreePath* at =
      gtk_tree_model_get_path(gtk_tree_view_get_model(list), &row);
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(list, at, gtk_tree_view_get_column(list, 0),
                              &cell);
  gtk_tree_path_free(at);
  // The middle of the cell, from the list's bin window to the screen.
  int x = 0, y = 0;
  // Cell positions do not count the column headers, while widget positions do. A cell at 0, 40
  // that is 200 wide and 20 high has its middle at 100, 50 before this conversion.
  gtk_tree_view_convert_bin_window_to_widget_coords(
      list, cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
  int left = 0, top = 0;
  // Adding the screen position of the list's window turns the point into the screen coordinates
  // that ClickAt is given.
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(list)), &left, &top);
  ClickAt(left + x, top + y);
}

// The button of dialog labelled label (a stock id).
GtkWidget* DialogButton(GtkDialog* dialog, const std::string& label) {
  GList* buttons = gtk_container_get_children(
      GTK_CONTAINER(gtk_dialog_get_action_area(dialog)));
  GtkWidget* found = nullptr;
  for (GList* b = buttons; b; b = b->next) {
    // For a stock button the label is the stock id, not the translated text, so the comparison
    // works in any language. The result is null if no button matches.
    const gchar* text = gtk_button_get_label(GTK_BUTTON(b->data));
    if (text && text == label) found = GTK_WIDGET(b->data);
  }
  g_list_free(buttons);
  return found;
}

TEST_F(MainWindowTest, AllFilesListsAndOffersANameWithoutADot) {
  TempDir dir;
  WriteFileBytes(dir / "party", "Anna\nBert\n");
  // This name passes both filters. Once it is listed, the folder has been read, and only then does
  // the absence of the name without a dot mean that the filter hides it.
  WriteFileBytes(dir / "names.txt", "Anna\nBert\n");
  bool text_files_hide_it = false;
  DialogAnswerer answerer({[&](GtkDialog* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_current_folder(chooser, dir.path().c_str());
    // The list shows a folder once it is read, and again with each filter.
    GtkTreeView* list = nullptr;
    // Each call looks the list up again and stores it, so ClickRow below works with the view that
    // the last successful wait found.
    const auto lists = [&](const std::string& path) {
      list = FileList(dialog);
      return list && RowOf(list, path).has_value();
    };
    // Inside the lambda a failed ASSERT leaves only the lambda, not the whole test.
    ASSERT_TRUE(PumpUntil([&] { return lists(dir / "names.txt"); }));
    text_files_hide_it = !lists(dir / "party");
    PickFilter(GTK_WIDGET(dialog), GINT_TO_POINTER(1));
    ASSERT_TRUE(PumpUntil([&] { return lists(dir / "party"); }))
        << "All Files does not list a name without a dot";
    ClickRow(list, dir / "party");
    // The click has to become a selection before Open is pressed, or the dialog would have nothing
    // to confirm.
    ASSERT_TRUE(
        PumpUntil([&] { return SelectedFile(chooser) == dir / "party"; }));
    Click(DialogButton(dialog, GTK_STOCK_OPEN));
  }});
  ClickAndAnswer(GTK_WIDGET(form_->BtnSelect), answerer);
  EXPECT_TRUE(text_files_hide_it);
  EXPECT_EQ(form_->EdtFile.Text(), dir / "party");
  EXPECT_EQ(StatusText, kFrostleHint);
}

TEST_F(MainWindowTest, FileDialogTakesAPipeAndTheDrawReadsIt) {
  TempDir dir;
  const std::string pipe = dir / "names.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  {
    // A refusal would be a second box, which fails the test.
    DialogAnswerer answerer({Choose(pipe)});
    ClickAndAnswer(GTK_WIDGET(form_->BtnSelect), answerer);
  }
  EXPECT_EQ(form_->EdtFile.Text(), pipe);
  EXPECT_EQ(StatusText, kFrostleHint);

  // The names wait in the pipe, whose writer has finished; the reader held
  // here keeps them there until the draw reads them.
  const int keeper = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(keeper, 0);
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string names = "Anna\nBert\nCarla\n";
  // Sixteen bytes fit into an empty pipe in one write. The writer is closed before the draw
  // starts, so the draw reaches the end of its input after the last name and does not wait for
  // more.
  ASSERT_EQ(::write(writer, names.data(), names.size()),
            static_cast<ssize_t>(names.size()));
  ::close(writer);
  DialogAnswerer answerer({Ok()});
  ClickAndAnswer(GTK_WIDGET(form_->BtnFrostle), answerer);
  ::close(keeper);
  // at() throws if no box was seen, where an index would read past the end.
  EXPECT_EQ(answerer.seen().at(0).title, "Frostle Complete!");
  const std::string results = ReadFileBytes(dir / "frostled-names.txt");
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 4) << results;
}

TEST_F(MainWindowTest, DrawsAChosenFileWhoseNameIsNotUtf8) {
  TempDir dir;
  // The hexadecimal escape ends by itself here, because the t after it is not a hexadecimal digit.
  // A letter from a to f would need a split string.
  const std::string path = dir / "f\xEAte.txt";  // Latin-1, not UTF-8
  WriteFileBytes(path, "Anna\nBert\n");
  {
    DialogAnswerer answerer({Choose(path)});
    ClickAndAnswer(GTK_WIDGET(form_->BtnSelect), answerer);
  }
  const char* shown = gtk_entry_get_text(form_->EdtFile.widget());
  EXPECT_TRUE(g_utf8_validate(shown, -1, nullptr));
  // The one invalid byte is shown as one replacement character, since a GTK entry holds only
  // UTF-8.
  EXPECT_EQ(std::string(shown), dir / "f\uFFFDte.txt");
  // Text still gives the original bytes. Passing on the shown text instead would name a file that
  // does not exist.
  EXPECT_EQ(form_->EdtFile.Text(), path);

  DialogAnswerer answerer({Ok()});
  ClickAndAnswer(GTK_WIDGET(form_->BtnFrostle), answerer);
  EXPECT_EQ(answerer.seen().at(0).title, "Frostle Complete!");
  // The results file keeps the raw byte in its name as well.
  EXPECT_TRUE(PathExists(dir / "frostled-f\xEAte.txt"));
}

// Types name into the location field of the file dialog, in folder, and
// presses Enter, as the user does.
void TypeLocation(GtkDialog* dialog, const std::string& folder,
                  const std::string& name) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  // The keys below go to the focused window, so the dialog needs the keyboard focus first.
  FocusWindow(GTK_WINDOW(dialog));
  // Ctrl+L opens the chooser's location field, which takes the focus.
  PressKey(XK_l, XK_Control_L);
  GtkEntry* location = nullptr;
  // The location field takes the focus some time after the shortcut. The condition also stores the
  // field, so location is not null once this line has passed.
  ASSERT_TRUE(PumpUntil([&] {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    location = GTK_IS_ENTRY(focus) ? GTK_ENTRY(focus) : nullptr;
    return location != nullptr;
  }));
  TypeText(name);
  // Return must not overtake the typing, or the dialog would be asked for only part of the name.
  ASSERT_TRUE(PumpUntil([&] { return gtk_entry_get_text(location) == name; }))
      << gtk_entry_get_text(location);
  PressKey(XK_Return);
}

TEST_F(MainWindowTest, FileDialogRefusesANameThatDoesNotExist) {
  TempDir dir;
  // A marker that tells an untouched field from one that was emptied.
  form_->EdtFile.SetText("kept");
  std::string refusal;
  // The answers are used in order: the first types into the file dialog, the second reads and
  // closes the error box that follows.
  DialogAnswerer answerer({[&](GtkDialog* dialog) {
                             TypeLocation(dialog, dir.path(), "missing.txt");
                           },
                           [&](GtkDialog* dialog) {
                             gchar* text = nullptr;
                             // g_object_get returns a copy of the string, which is freed below.
                             g_object_get(dialog, "text", &text, nullptr);
                             refusal = text ? text : "";
                             g_free(text);
                             gtk_dialog_response(dialog, GTK_RESPONSE_OK);
                           }});
  ClickAndAnswer(GTK_WIDGET(form_->BtnSelect), answerer);
  // Fatal, because the next line reads the second entry.
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].type, GTK_MESSAGE_ERROR);
  EXPECT_EQ(refusal,
            "The file \"" + (dir / "missing.txt") + "\" does not exist.");
  EXPECT_EQ(form_->EdtFile.Text(), "kept");
  EXPECT_EQ(StatusText, kFirstStatus);
}

// True when object or one of its accessible descendants is named name.
bool HasAccessibleNamed(AtkObject* object, const std::string& name) {
  const gchar* own = atk_object_get_name(object);
  // An object may have no name at all, so null is ruled out before the comparison.
  if (own && name == own) return true;
  for (int i = 0; i < atk_object_get_n_accessible_children(object); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(object, i);
    const bool found = HasAccessibleNamed(child, name);
    // The child came with a new reference. It is released before the early return, so a match
    // leaks nothing.
    g_object_unref(child);
    if (found) return true;
  }
  return false;
}

TEST_F(MainWindowTest, ScreenReadersCanReadTheWindowAndItsBoxes) {
  const auto name_of = [](GtkWidget* widget) {
    // The widget must have an accessible name, because a std::string cannot be made from null.
    return std::string(atk_object_get_name(gtk_widget_get_accessible(widget)));
  };
  EXPECT_EQ(name_of(GTK_WIDGET(form_->BtnSelect)), "Select...");
  EXPECT_EQ(name_of(GTK_WIDGET(form_->BtnFrostle)), "Frostle It!");
  EXPECT_EQ(name_of(GTK_WIDGET(form_->BtnAbout)), "About");
  EXPECT_EQ(name_of(GTK_WIDGET(form_->BtnQuit)), "Quit");
  EXPECT_EQ(name_of(GTK_WIDGET(form_->ImgSanta)), "Santa Claus");
  EXPECT_EQ(name_of(GTK_WIDGET(form_->ImgGift2)), "Wrapped presents");
  // The bar's accessible name is the text that it shows, so a screen reader gets the status
  // itself.
  EXPECT_EQ(name_of(GTK_WIDGET(form_->StatusBar1.widget())), kFirstStatus);
  form_->EdtFile.SetText("/srv/party/names.txt");
  AtkObject* field =
      gtk_widget_get_accessible(GTK_WIDGET(form_->EdtFile.widget()));
  ASSERT_TRUE(ATK_IS_TEXT(field));
  // An end offset of -1 means up to the end of the text. The result is a copy that is freed below.
  gchar* text = atk_text_get_text(ATK_TEXT(field), 0, -1);
  EXPECT_STREQ(text, "/srv/party/names.txt");
  g_free(text);

  std::string box_name;
  bool text_readable = false;
  DialogAnswerer answerer({[&](GtkDialog* dialog) {
    AtkObject* box = gtk_widget_get_accessible(GTK_WIDGET(dialog));
    box_name = atk_object_get_name(box);
    // Searched while the box is still open, because its accessible objects go away with it. The
    // whole text must be the name of a single object, not spread over several.
    text_readable = HasAccessibleNamed(box, std::string(kAboutText));
    gtk_dialog_response(dialog, GTK_RESPONSE_OK);
  }});
  ClickAndAnswer(GTK_WIDGET(form_->BtnAbout), answerer);
  EXPECT_EQ(box_name, "About Frostle It 2");
  EXPECT_TRUE(text_readable);
}

}  // namespace
}  // namespace frostle
