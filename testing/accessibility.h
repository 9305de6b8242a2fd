// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_ACCESSIBILITY_H_
#define FROSTLE_TESTING_ACCESSIBILITY_H_

#include <atspi/atspi.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/test_util.h"
#include "testing/virtual_display.h"

namespace frostle {

struct AccessibleUnref {
  void operator()(AtspiAccessible* object) const { g_object_unref(object); }
};

// Owns one reference to an accessible object of another program.
using Accessible = std::unique_ptr<AtspiAccessible, AccessibleUnref>;

// A desktop of the tests' own, as a screen reader meets it: a virtual X
// server, a private D-Bus session bus, and the accessibility bus with its
// registry, which programs started with GTK's accessibility modules join.
// One per test program, made before the first test: AT-SPI connects once.
class AccessibleDesktop {
 public:
  // Starts everything and connects this process to it. Throws
  // std::runtime_error naming what could not be started.
  AccessibleDesktop();
  AccessibleDesktop(const AccessibleDesktop&) = delete;
  AccessibleDesktop& operator=(const AccessibleDesktop&) = delete;
  ~AccessibleDesktop();

  // The environment a program needs to join the desktop: DISPLAY, the
  // session bus, GTK's accessibility modules and a home of its own.
  std::vector<std::string> ProgramEnvironment() const;

  const std::string& home() const { return home_.path(); }

 private:
  VirtualDisplay display_;
  TempDir home_;
  pid_t bus_ = -1;
  pid_t launcher_ = -1;
  std::string bus_address_;
};

// The desktop that the test program made before its first test.
AccessibleDesktop& TheDesktop();

// Handles this process's events (AT-SPI's among them) until done() holds
// or timeout_ms pass, waking for every accessibility event and at least
// every 50 ms to look again; done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 10000);

// A program under test, started on the desktop; ended when destroyed.
class DrivenProgram {
 public:
  // Starts path with args and the desktop's environment, in which extra
  // ("NAME=value") sets or replaces variables, and waits until its
  // application shows on the desktop.
  DrivenProgram(const AccessibleDesktop& desktop, const std::string& path,
                const std::vector<std::string>& args,
                const std::vector<std::string>& extra = {});
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;
  ~DrivenProgram();

  // The program's application object, or null before it shows.
  AtspiAccessible* application() const { return application_.get(); }

  // Waits until the program ends by itself: its exit status, or nullopt
  // when it does not end within timeout_ms.
  std::optional<int> WaitForExit(int timeout_ms = 10000);

  // Sends the program signal.
  void Signal(int signal) const;

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  Accessible application_;
};

// The first showing object under root (root included) with role whose name
// is name, depth first; null when there is none.
Accessible FindShowing(AtspiAccessible* root, AtspiRole role,
                       const std::string& name);

// Every showing object under root with role, depth first.
std::vector<Accessible> FindAllShowing(AtspiAccessible* root, AtspiRole role);

// Every object under root with role, showing or not (such as the parts of
// a hidden box), depth first, never into the cells of a table.
std::vector<Accessible> FindAll(AtspiAccessible* root, AtspiRole role);

// Waits until FindShowing finds one; null (and a test failure) when it
// does not within timeout_ms.
Accessible WaitForShowing(AtspiAccessible* root, AtspiRole role,
                          const std::string& name, int timeout_ms = 10000);

// The object's name, text (of its text interface) and states.
std::string NameOf(AtspiAccessible* object);
std::string TextOf(AtspiAccessible* object);
bool HasState(AtspiAccessible* object, AtspiStateType state);

// Does the object's action named action ("click", "activate", "edit"...).
// False when it has none of that name.
bool DoAction(AtspiAccessible* object, const std::string& action);

// Replaces the text of an editable text object.
bool SetText(AtspiAccessible* object, const std::string& text);

// Gives the object the keyboard focus, raising its window.
bool GrabFocus(AtspiAccessible* object);

// The object that last gained the keyboard focus, as its events told;
// null before any did.
AtspiAccessible* Focused();

// Forgets which object has the focus, so that Focused() tells only of
// those that gain it afterwards.
void ForgetFocused();

// Gives the keyboard to the shown top-level window titled title, as a
// window manager gives it to a window that opens; false when no such
// window shows within timeout_ms.
bool FocusWindow(const std::string& title, int timeout_ms = 10000);

// The object's extents on the screen.
AtspiRect ExtentsOf(AtspiAccessible* object);

// Presses and releases the key of keysym on the desktop's keyboard,
// holding the modifier keys (keysyms such as XK_Control_L) meanwhile.
void PressKey(unsigned keysym, std::vector<unsigned> modifiers = {});

// Types text, printable ASCII, key by key.
void TypeText(const std::string& text);

// Asks the top-level window titled title to close, as a window manager
// does for its close button: false when there is no such window.
bool RequestClose(const std::string& title);

// Moves the desktop's pointer to x, y.
void MovePointer(int x, int y);

}  // namespace frostle

#endif  // FROSTLE_TESTING_ACCESSIBILITY_H_
