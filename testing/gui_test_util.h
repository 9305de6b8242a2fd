// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_GUI_TEST_UTIL_H_
#define FROSTLE_TESTING_GUI_TEST_UTIL_H_

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace frostle {

// Handles GTK events as they come until done() holds or timeout_ms pass;
// done()'s last answer. Waits for events, never polls.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 5000);

// Makes the X server act on every request sent so far, then handles every
// event that results and every GTK event that is ready, without waiting for
// any other.
void FlushEvents();

// Moves the real pointer to the middle of widget, or to root x, y.
void MovePointerTo(GtkWidget* widget);
void MovePointerTo(int x, int y);

// Clicks the first button in the middle of widget, or at root x, y, as the
// user would.
void Click(GtkWidget* widget);
void ClickAt(int x, int y);

// Presses and releases the key of keysym, holding the key of modifier (a
// keysym such as XK_Shift_L) unless it is 0.
void PressKey(unsigned keysym, unsigned modifier = 0);

// Types text, which holds printable ASCII only, key by key.
void TypeText(const std::string& text);

// Gives window the keyboard focus and waits until GTK knows it.
void FocusWindow(GtkWindow* window);

// Asks window to close as a window manager does for its close button.
void SendCloseRequest(GtkWindow* window);

// The name a widget has in the window description, or its type name.
std::string NameOf(GtkWidget* widget);

// A modal dialog as the user met it.
struct SeenDialog {
  std::string title;
  std::string text;  // message dialogs only
  GtkMessageType type = GTK_MESSAGE_OTHER;
  std::vector<std::string> buttons;  // stock ids or labels, in order
  std::string status;                // the main window's status line then
  GtkWindow* parent = nullptr;       // the window it is transient for
};

// Answers the modal dialogs that the code under test opens, one answer per
// dialog in order, as soon as each is shown and runs its own loop. An
// answer gets the dialog and may respond to it, press keys or inspect it.
// A dialog beyond the answers, or one that does not come within 10
// seconds, fails the test; a dialog still open then is closed.
class DialogAnswerer {
 public:
  using Answer = std::function<void(GtkDialog* dialog)>;

  explicit DialogAnswerer(std::vector<Answer> answers,
                          std::function<std::string()> status = nullptr);
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;
  ~DialogAnswerer();

  // The dialogs answered so far.
  const std::vector<SeenDialog>& seen() const { return seen_; }

  // True once every answer was given.
  bool done() const { return seen_.size() == answers_.size(); }

 private:
  static gboolean OnMap(GSignalInvocationHint* hint, guint count,
                        const GValue* params, gpointer self);
  static gboolean OnDeadline(gpointer self);
  void ScheduleAnswer();
  void AnswerShownDialog();

  std::vector<Answer> answers_;
  std::function<std::string()> status_;
  std::vector<SeenDialog> seen_;
  gulong map_hook_;
  guint deadline_;              // 0 once passed
  std::vector<guint> pending_;  // answers waiting for their idle
};

// Responds to dialog with response.
DialogAnswerer::Answer Respond(int response);

// Presses keysym while dialog has the focus.
DialogAnswerer::Answer PressInDialog(unsigned keysym);

}  // namespace frostle

#endif  // FROSTLE_TESTING_GUI_TEST_UTIL_H_
