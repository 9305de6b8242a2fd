// SPDX-License-Identifier: MIT
#include "testing/gui_test_util.h"

// GoogleTest before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>
//
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace frostle {
namespace {

// Needs GTK to be initialised on an X11 display; with no default display there is nothing to
// convert.
Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Presses and releases the first pointer button where the pointer is.
void PressFirstButton() {
  // The last argument of the XTest calls is a delay in milliseconds, and CurrentTime is 0, so the
  // events are sent without one.
  XTestFakeButtonEvent(XDisplay(), 1, True, CurrentTime);
  XTestFakeButtonEvent(XDisplay(), 1, False, CurrentTime);
  // Only sends the requests. The widget reacts when the main loop next runs, so callers have to
  // pump events before they check the effect.
  XFlush(XDisplay());
}

gboolean Expire(gpointer expired) {
  *static_cast<bool*>(expired) = true;
  // Removes the timeout once it has fired, so PumpUntil() must not remove it again.
  return G_SOURCE_REMOVE;
}

// Walks down the tree and appends the label of each button found, in the order the containers give
// their children. A button without a label counts as "", and the inside of a button is not
// searched.
void CollectButtons(GtkWidget* widget, gpointer buttons) {
  if (GTK_IS_BUTTON(widget)) {
    const gchar* label = gtk_button_get_label(GTK_BUTTON(widget));
    static_cast<std::vector<std::string>*>(buttons)->push_back(label ? label
                                                                     : "");
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_foreach(GTK_CONTAINER(widget), CollectButtons, buttons);
  }
}

constexpr const char* kAnswered = "frostle-test-answered";

// Setting the data to null removes it, so the same dialog counts as unanswered when it is shown
// again.
void ForgetAnswer(GtkWidget* dialog, gpointer) {
  g_object_set_data(G_OBJECT(dialog), kAnswered, nullptr);
}

// Marks dialog as answered until it is next hidden; a dialog object may be
// shown again.
void MarkAnswered(GtkDialog* dialog) {
  // The handler is connected once for each dialog object, however often it is shown and answered.
  // The data only has to be non-null, so the dialog itself serves as the value.
  if (!g_object_get_data(G_OBJECT(dialog), "frostle-test-hooked")) {
    g_object_set_data(G_OBJECT(dialog), "frostle-test-hooked", dialog);
    g_signal_connect(dialog, "unmap", G_CALLBACK(ForgetAnswer), nullptr);
  }
  g_object_set_data(G_OBJECT(dialog), kAnswered, dialog);
}

// The mapped modal dialog on screen that is not answered yet (or any, with
// answered too), if there is one.
GtkDialog* ShownDialog(bool answered) {
  // The list belongs to the caller but the widgets in it do not, hence the plain g_list_free()
  // below. The loop does not stop at a match, so with several the last in the list is given.
  GList* windows = gtk_window_list_toplevels();
  GtkDialog* shown = nullptr;
  for (GList* w = windows; w; w = w->next) {
    GtkWidget* widget = GTK_WIDGET(w->data);
    if (GTK_IS_DIALOG(widget) && gtk_widget_get_mapped(widget) &&
        gtk_window_get_modal(GTK_WINDOW(widget)) &&
        (answered || !g_object_get_data(G_OBJECT(widget), kAnswered))) {
      shown = GTK_DIALOG(widget);
    }
  }
  g_list_free(windows);
  return shown;
}

}  // namespace

// Runs the main loop until done() holds or the time is up. Each pass may block, but the timeout is
// itself an event that wakes it. done() is asked again at the end, so it must bear repeated calls,
// and a condition met just as the time ran out still counts.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms) {
  bool expired = false;
  const guint deadline = g_timeout_add(timeout_ms, Expire, &expired);
  while (!done() && !expired) gtk_main_iteration_do(TRUE);
  // A timeout that fired has removed itself, and removing an unknown source makes GLib complain.
  if (!expired) g_source_remove(deadline);
  return done();
}

void FlushEvents() {
  // XSync reads the events that the requests caused into Xlib's queue,
  // where GDK finds them without waiting.
  XSync(XDisplay(), False);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void MovePointerTo(int x, int y) {
  // Screen -1 stands for the screen the pointer is on; x and y count from the corner of its root
  // window.
  XTestFakeMotionEvent(XDisplay(), -1, x, y, CurrentTime);
  FlushEvents();
}

// Moves to the middle of widget, which must be realized to have a window. A widget without a
// window of its own is placed relative to its parent's: with that window at 100,50 and an area of
// 80 by 30 at 10,20, the pointer goes to 150,85. With its own window, the origin is already the
// widget's corner.
void MovePointerTo(GtkWidget* widget) {
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  if (!gtk_widget_get_has_window(widget)) {
    x += area.x;
    y += area.y;
  }
  MovePointerTo(x + area.width / 2, y + area.height / 2);
}

void Click(GtkWidget* widget) {
  // Moving also handles the pending events, so the widget has seen the pointer enter before the
  // button goes down.
  MovePointerTo(widget);
  PressFirstButton();
}

void ClickAt(int x, int y) {
  MovePointerTo(x, y);
  PressFirstButton();
}

void PressKey(unsigned keysym, unsigned modifier) {
  Display* display = XDisplay();
  // A modifier of 0 means none. Otherwise it goes down before the key and up after it, so that it
  // is held for the whole stroke.
  const KeyCode held = modifier ? XKeysymToKeycode(display, modifier) : 0;
  if (held) XTestFakeKeyEvent(display, held, True, CurrentTime);
  const KeyCode key = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  if (held) XTestFakeKeyEvent(display, held, False, CurrentTime);
  XFlush(display);
}

void TypeText(const std::string& text) {
  for (char c : text) {
    const KeySym keysym = c == '/'   ? XK_slash
                          : c == '-' ? XK_minus
                          : c == '.' ? XK_period
                          : c == ' ' ? XK_space
                          : c == '_' ? XK_underscore
                                     : static_cast<KeySym>(std::tolower(c));
    // A keycode names a key and not a character, so Shift has to be added: "A_1" is sent as Shift
    // with a, Shift with the underscore's key, and 1. Only upper-case letters and "_" get it.
    const bool shifted =
        std::isupper(static_cast<unsigned char>(c)) || c == '_';
    PressKey(keysym, shifted ? XK_Shift_L : 0);
  }
  FlushEvents();
}

void FocusWindow(GtkWindow* window) {
  gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(window)), GDK_CURRENT_TIME);
  // The focus arrives as an event, so this waits for it; keys sent earlier could go to another
  // window.
  EXPECT_TRUE(
      PumpUntil([window] { return gtk_window_has_toplevel_focus(window); }));
}

// Sends the message a window manager sends when the user closes a window, so that GTK goes through
// its usual "delete-event" handling instead of having the window destroyed.
void SendCloseRequest(GtkWindow* window) {
  Display* display = XDisplay();
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window =
      GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window)));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, 0, &event);
  XFlush(display);
}

std::string NameOf(GtkWidget* widget) {
  const gchar* name = GTK_IS_BUILDABLE(widget)
                          ? gtk_buildable_get_name(GTK_BUILDABLE(widget))
                          : nullptr;
  // Without a name this gives the type, such as "GtkButton".
  return name ? name : G_OBJECT_TYPE_NAME(widget);
}

DialogAnswerer::DialogAnswerer(std::vector<Answer> answers,
                               std::function<std::string()> status)
    : answers_(std::move(answers)),
      status_(std::move(status)),
      map_hook_(g_signal_add_emission_hook(
          g_signal_lookup("map", GTK_TYPE_WIDGET), 0, OnMap, this, nullptr)),
      deadline_(g_timeout_add_seconds(10, OnDeadline, this)) {
  // A dialog may be open already.
  ScheduleAnswer();
}

// The hook and the sources all hold this object's address, so they go before it does. Those that
// already ran are not removed twice: an idle call takes its id out of pending_, and OnDeadline()
// sets deadline_ to 0.
DialogAnswerer::~DialogAnswerer() {
  g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET),
                                map_hook_);
  if (deadline_) g_source_remove(deadline_);
  for (guint idle : pending_) g_source_remove(idle);
  EXPECT_TRUE(done()) << seen_.size() << " of " << answers_.size()
                      << " dialogs came";
}

// Called for the "map" of every widget, with the widget as the first parameter. Returning FALSE
// would take the hook away after one call.
gboolean DialogAnswerer::OnMap(GSignalInvocationHint*, guint,
                               const GValue* params, gpointer self) {
  if (GTK_IS_DIALOG(g_value_get_object(&params[0]))) {
    static_cast<DialogAnswerer*>(self)->ScheduleAnswer();
  }
  return TRUE;
}

void DialogAnswerer::ScheduleAnswer() {
  // Answered once the dialog runs its loop, not inside its "map".
  pending_.push_back(g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<DialogAnswerer*>(data);
        // The source ends when this function returns, so its id must not stay behind for the
        // destructor to remove.
        std::erase(self->pending_, g_source_get_id(g_main_current_source()));
        self->AnswerShownDialog();
        return G_SOURCE_REMOVE;
      },
      this));
}

gboolean DialogAnswerer::OnDeadline(gpointer data) {
  auto* self = static_cast<DialogAnswerer*>(data);
  // 0 also tells AnswerShownDialog() that the time is up: a dialog that appears later is closed as
  // unexpected rather than answered.
  self->deadline_ = 0;
  // Close whatever is still open, so that a failing test cannot hang.
  if (GtkDialog* open = ShownDialog(true)) {
    ADD_FAILURE() << "closing a dialog left open: "
                  << gtk_window_get_title(GTK_WINDOW(open));
    gtk_dialog_response(open, GTK_RESPONSE_DELETE_EVENT);
  } else if (!self->done()) {
    ADD_FAILURE() << "no dialog came to answer";
  }
  return G_SOURCE_REMOVE;
}

void DialogAnswerer::AnswerShownDialog() {
  GtkDialog* dialog = ShownDialog(false);
  // The dialog may be gone by the time the idle call runs, and the call scheduled by the
  // constructor often finds none.
  if (dialog == nullptr) return;
  // Marked before the answer runs, because an answer such as PressInDialog() runs the main loop,
  // where another idle call could pick the same dialog again.
  MarkAnswered(dialog);
  if (done() || deadline_ == 0) {
    ADD_FAILURE() << "an unexpected dialog: "
                  << gtk_window_get_title(GTK_WINDOW(dialog));
    gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
    return;
  }
  SeenDialog seen;
  const gchar* title = gtk_window_get_title(GTK_WINDOW(dialog));
  seen.title = title ? title : "";
  seen.parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    gchar* text = nullptr;
    // g_object_get() gives a copy of the text, which is freed here, and writes the message type
    // straight into seen.
    g_object_get(dialog, "text", &text, "message-type", &seen.type, nullptr);
    seen.text = text ? text : "";
    g_free(text);
  }
  CollectButtons(gtk_dialog_get_action_area(dialog), &seen.buttons);
  if (status_) seen.status = status_();
  seen_.push_back(seen);
  // Stored before the answer runs, so the first dialog takes answers_[0], and one that opens while
  // that answer is still running takes answers_[1].
  answers_[seen_.size() - 1](dialog);
}

DialogAnswerer::Answer Respond(int response) {
  return
      [response](GtkDialog* dialog) { gtk_dialog_response(dialog, response); };
}

DialogAnswerer::Answer PressInDialog(unsigned keysym) {
  return [keysym](GtkDialog* dialog) {
    // The key events go to whichever window has the focus, so the dialog has to get it first.
    FocusWindow(GTK_WINDOW(dialog));
    PressKey(keysym);
  };
}

}  // namespace frostle
