// SPDX-License-Identifier: MIT
#include "testing/accessibility.h"

// GoogleTest before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>
//
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace frostle {
namespace {

// Starts a private desktop for tests and drives programs on it from outside. The desktop's
// constructor starts the session bus, then the accessibility launcher, and connects this process
// to AT-SPI last; a driven program is started with an environment naming that display and bus, and
// is recognised by its process id. The search functions then walk its accessible tree, giving
// owned references that the text, action and focus functions take. Key, pointer and window
// requests share one X connection. Waits for a condition run through WaitUntil, which handles GLib
// events meanwhile, so the focus that OnAnyEvent records changes only while such a loop runs.
constexpr char kBusLauncher[] = "/usr/libexec/at-spi-bus-launcher";

// Starts argv with env in a process group of its own that ends when this
// process does; with reply_fd, its own descriptor reply_fd stays open.
pid_t Start(const std::vector<std::string>& argv,
            const std::vector<std::string>& env, int keep_fd = -1) {
  const pid_t pid = fork();
  // The parent returns here, and so does a failed fork, with -1; what follows runs in the child
  // alone.
  if (pid != 0) return pid;
  // The child leads a group whose id is its own pid, so a signal to -pid in Stop() or
  // ~DrivenProgram() also reaches the processes it started in that group.
  setpgid(0, 0);
  // The kernel delivers this when the parent dies, even by a crash that runs no destructor.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, STDOUT_FILENO);
  // Standard output is discarded in any case, but standard error is kept when FROSTLE_TEST_VERBOSE
  // is set, even to an empty value.
  if (!getenv("FROSTLE_TEST_VERBOSE")) dup2(quiet, STDERR_FILENO);
  // Closes quiet too, now that it is duplicated, along with whatever pipes and connections the
  // test holds below 1024. The default keep_fd of -1 matches no descriptor.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keep_fd) close(fd);
  }
  // execve wants arrays of char* ended by a null pointer. These pointers borrow the strings of
  // argv and env, and execve does not write through them, which is why the const_cast is
  // acceptable.
  std::vector<char*> args, vars;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  for (const std::string& var : env)
    vars.push_back(const_cast<char*>(var.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  // No PATH search is done, so argv must start with a path to the program. execve returns only on
  // failure; _exit then ends the child without running the exit handlers or flushing the stdio
  // buffers copied from the parent.
  execve(args[0], args.data(), vars.data());
  _exit(127);
}

// Ends the group that pid leads, reaps the leader and sets pid to -1, so a second call does
// nothing. The guard also matters for 0, as kill(0) would signal the caller's own group. The wait
// has no time limit.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Copies the variables as they stand at the call, so a setenv() made before it reaches the child
// started with the result.
std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> env;
  for (char** var = environ; *var; ++var) env.emplace_back(*var);
  return env;
}

// Waits until name has an owner on the bus at address.
bool WaitForBusName(const std::string& address, const char* name) {
  GError* error = nullptr;
  // Both flags are needed to talk to a bus daemon: the first authenticates as a client, the second
  // sends the Hello message that gives the connection its name on the bus.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(
          G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) {
    g_error_free(error);
    return false;
  }
  bool owned = false;
  // The callback comes through the main context, also when the name already has an owner, so the
  // wait below has to run that context. It writes to a local variable, so the watch must be
  // removed before this function returns.
  const guint watch = g_bus_watch_name_on_connection(
      bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer owned) {
        *static_cast<bool*>(owned) = true;
      },
      nullptr, &owned, nullptr);
  const bool found = WaitUntil([&] { return owned; });
  g_bus_unwatch_name(watch);
  g_object_unref(bus);
  return found;
}

// Opens the display that DISPLAY names at the first call and keeps it, so that call must come
// after the AccessibleDesktop constructor has set the variable.
Display* KeyboardDisplay() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

// The object that last told of gaining the keyboard focus.
Accessible& LastFocused() {
  static Accessible focused;
  return focused;
}

// Wakes the waiting loop, and keeps the object that gains the focus. The
// event is a copy of the listener's own to free.
void OnAnyEvent(const AtspiEvent* event) {
  // GAIL tells of a cell's editor by a focus event alone.
  const bool focused =
      event->type && event->source &&
      ((std::strcmp(event->type, "object:state-changed:focused") == 0 &&
        event->detail1 == 1) ||
       std::strcmp(event->type, "focus:") == 0);
  // detail1 is 1 when a state is gained and 0 when it is lost, so an object that loses the focus
  // leaves the record unchanged.
  if (focused) {
    // The event's reference to its source goes when the event is freed below, so the record takes
    // one of its own first.
    LastFocused().reset(
        static_cast<AtspiAccessible*>(g_object_ref(event->source)));
  }
  g_boxed_free(ATSPI_TYPE_EVENT, const_cast<AtspiEvent*>(event));
}

// Its timer exists to make the blocking iteration in WaitUntil return; the callback itself has
// nothing to do.
gboolean KeepTicking(gpointer) { return G_SOURCE_CONTINUE; }

// Returning G_SOURCE_REMOVE destroys the timer, so WaitUntil must not remove it again once expired
// is true.
gboolean Expire(gpointer expired) {
  *static_cast<bool*>(expired) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

AccessibleDesktop::AccessibleDesktop() {
  // Set before the bus starts, because services that the bus launches inherit its environment.
  setenv("DISPLAY", display_.name().c_str(), 1);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  // The daemon prints its address and a newline to the pipe's write end, which Start() leaves open
  // under the same number as the argument gives.
  bus_ = Start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                "--print-address=" + std::to_string(pipe_fds[1])},
               CurrentEnvironment(), pipe_fds[1]);
  // With this copy closed, the read below meets end of file if the daemon exits without printing;
  // otherwise it would block for good.
  close(pipe_fds[1]);
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') bus_address_ += c;
  close(pipe_fds[0]);
  if (bus_address_.empty()) {
    throw std::runtime_error("Cannot start a D-Bus session bus (dbus-daemon)");
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", bus_address_.c_str(), 1);
  launcher_ =
      Start({kBusLauncher, "--launch-immediately"}, CurrentEnvironment());
  // AT-SPI clients ask the owner of this name for the accessibility bus's address, so atspi_init()
  // has to wait for it.
  if (!WaitForBusName(bus_address_, "org.a11y.Bus")) {
    throw std::runtime_error("Cannot start the accessibility bus (" +
                             std::string(kBusLauncher) + ")");
  }
  atspi_init();
  AtspiEventListener* listener =
      atspi_event_listener_new_simple(OnAnyEvent, nullptr);
  // OnAnyEvent acts on the focus kinds alone; the broader ones are registered so that other
  // changes wake WaitUntil at once instead of at its next tick.
  for (const char* kind :
       {"object:", "object:state-changed:focused", "window:", "focus:"}) {
    atspi_event_listener_register(listener, kind, nullptr);
  }
}

AccessibleDesktop::~AccessibleDesktop() {
  // The launcher goes before the bus it is connected to. The display and the home folder are
  // members, so they outlast both processes.
  Stop(launcher_);
  Stop(bus_);
}

std::vector<std::string> AccessibleDesktop::ProgramEnvironment() const {
  std::vector<std::string> env;
  // The program gets this short list and not a copy of the whole environment, so other settings of
  // the user's session do not change a test. A variable that is unset is left out, not passed as
  // empty.
  for (const char* name :
       {"PATH", "LANG", "LC_ALL", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TMPDIR"}) {
    if (const char* value = getenv(name))
      env.push_back(std::string(name) + "=" + value);
  }
  // Whole stacks through the system's libraries, which have no frame
  // pointers, so that the suppressions of their leaks match by name.
  const char* asan = getenv("ASAN_OPTIONS");
  // The caller's own options are kept after a colon: detect_leaks=0 gives
  // fast_unwind_on_malloc=0:detect_leaks=0.
  env.push_back(std::string("ASAN_OPTIONS=fast_unwind_on_malloc=0") +
                (asan ? std::string(":") + asan : ""));
  env.push_back("DISPLAY=" + display_.name());
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_address_);
  env.push_back("GTK_MODULES=gail:atk-bridge");
  env.push_back("HOME=" + home_.path());
  return env;
}

bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  bool expired = false;
  const guint deadline = g_timeout_add(timeout_ms, Expire, &expired);
  // A look at least this often, for states that no event announces.
  const guint tick = g_timeout_add(50, KeepTicking, nullptr);
  // Asked before any event is handled, so a condition that already holds costs no wait. It is
  // asked again after the iteration in which the deadline passes, so the result can still be true
  // then.
  bool met = done();
  while (!met && !expired) {
    // TRUE blocks until a source is ready, which the tick limits to about 50 ms.
    g_main_context_iteration(nullptr, TRUE);
    met = done();
  }
  g_source_remove(tick);
  // An expired deadline has removed itself, and GLib complains about removing an unknown id. One
  // still pending must go, as it points to the local expired.
  if (!expired) g_source_remove(deadline);
  return met;
}

DrivenProgram::DrivenProgram(const AccessibleDesktop& desktop,
                             const std::string& path,
                             const std::vector<std::string>& args,
                             const std::vector<std::string>& extra) {
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env;
  // Gives the part before the first '=', or the whole string when there is none.
  const auto name = [](const std::string& variable) {
    return variable.substr(0, variable.find('='));
  };
  // Drops each desktop variable that extra also names, so no name comes twice: with HOME=/x in
  // extra, the desktop's HOME is left out and HOME=/x is appended below.
  for (const std::string& variable : desktop.ProgramEnvironment()) {
    if (std::none_of(extra.begin(), extra.end(), [&](const std::string& e) {
          return name(e) == name(variable);
        })) {
      env.push_back(variable);
    }
  }
  env.insert(env.end(), extra.begin(), extra.end());
  pid_ = Start(argv, env);
  // A time-out records a test failure but does not throw, so application() can still be null after
  // construction.
  EXPECT_TRUE(WaitUntil([&] {
    AtspiAccessible* root = atspi_get_desktop(0);
    const int count = atspi_accessible_get_child_count(root, nullptr);
    for (int i = 0; i < count && !application_; ++i) {
      AtspiAccessible* app =
          atspi_accessible_get_child_at_index(root, i, nullptr);
      // The pid is the program's own because Start() replaces the forked child by execve. The
      // child's reference either moves into application_ or is dropped.
      if (app && atspi_accessible_get_process_id(app, nullptr) == guint(pid_)) {
        application_.reset(app);
      } else if (app) {
        g_object_unref(app);
      }
    }
    g_object_unref(root);
    return application_ != nullptr;
  })) << path
      << " did not show on the desktop";
}

DrivenProgram::~DrivenProgram() {
  // Once WaitForExit() has reaped the program, its pid may be given to another process, so it must
  // not be signalled.
  if (!ended_ && pid_ > 0) {
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> DrivenProgram::WaitForExit(int timeout_ms) {
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the program runs, so events are still handled between
  // looks.
  const bool ended = WaitUntil(
      [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout_ms);
  // ended_ stays false here, which leaves it to the destructor to end the program.
  if (!ended) return std::nullopt;
  ended_ = true;
  // A death by signal is told as a shell does: SIGTERM, 15, gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void DrivenProgram::Signal(int signal) const { ::kill(pid_, signal); }

std::string NameOf(AtspiAccessible* object) {
  gchar* name = atspi_accessible_get_name(object, nullptr);
  // The call gives null on an error, which reads here as an empty name.
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

std::string TextOf(AtspiAccessible* object) {
  AtspiText* text = atspi_accessible_get_text_iface(object);
  // An object without a text interface thus gives the same result as one whose text is empty.
  if (text == nullptr) return "";
  gchar* chars = atspi_text_get_text(
      text, 0, atspi_text_get_character_count(text, nullptr), nullptr);
  std::string result = chars ? chars : "";
  g_free(chars);
  g_object_unref(text);
  return result;
}

bool HasState(AtspiAccessible* object, AtspiStateType state) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  const bool has = atspi_state_set_contains(states, state);
  g_object_unref(states);
  return has;
}

namespace {

// Walks the tree in pre-order, adding a new reference to found for each match; a null name matches
// any. With showing_only, an object that is not showing hides its whole subtree from the search.
void Collect(AtspiAccessible* object, AtspiRole role, const std::string* name,
             std::vector<Accessible>& found, bool first_only,
             bool showing_only = true) {
  // An application object passes whatever its state, so that a search can start from
  // DrivenProgram::application().
  if (showing_only && !HasState(object, ATSPI_STATE_SHOWING) &&
      atspi_accessible_get_role(object, nullptr) != ATSPI_ROLE_APPLICATION) {
    return;
  }
  const AtspiRole own = atspi_accessible_get_role(object, nullptr);
  if (own == role && (name == nullptr || NameOf(object) == *name)) {
    found.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(object)));
    if (first_only) return;
  }
  // A table's cells are many; look into one only when it is the root.
  if (own == ATSPI_ROLE_TABLE || own == ATSPI_ROLE_TREE_TABLE) return;
  const int count = atspi_accessible_get_child_count(object, nullptr);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* child =
        atspi_accessible_get_child_at_index(object, i, nullptr);
    // The tree belongs to a running program, so a child can go between the count and this call.
    if (child == nullptr) continue;
    Collect(child, role, name, found, first_only, showing_only);
    g_object_unref(child);
    // Checked at each level, so one match ends the whole walk, after the child's reference is
    // dropped.
    if (first_only && !found.empty()) return;
  }
}

}  // namespace

Accessible FindShowing(AtspiAccessible* root, AtspiRole role,
                       const std::string& name) {
  std::vector<Accessible> found;
  Collect(root, role, &name, found, true);
  return found.empty() ? nullptr : std::move(found.front());
}

std::vector<Accessible> FindAllShowing(AtspiAccessible* root, AtspiRole role) {
  std::vector<Accessible> found;
  Collect(root, role, nullptr, found, false);
  return found;
}

std::vector<Accessible> FindAll(AtspiAccessible* root, AtspiRole role) {
  std::vector<Accessible> found;
  Collect(root, role, nullptr, found, false, false);
  return found;
}

Accessible WaitForShowing(AtspiAccessible* root, AtspiRole role,
                          const std::string& name, int timeout_ms) {
  Accessible found;
  // Each look searches the tree afresh, so objects created during the wait are found. The
  // expectation does not end the test, so callers have to expect null.
  EXPECT_TRUE(WaitUntil(
      [&] { return (found = FindShowing(root, role, name)) != nullptr; },
      timeout_ms))
      << "no " << atspi_role_get_name(role) << " named \"" << name << "\"";
  return found;
}

bool DoAction(AtspiAccessible* object, const std::string& action) {
  AtspiAction* actions = atspi_accessible_get_action_iface(object);
  if (actions == nullptr) return false;
  bool done = false;
  const int count = atspi_action_get_n_actions(actions, nullptr);
  for (int i = 0; i < count && !done; ++i) {
    gchar* name = atspi_action_get_action_name(actions, i, nullptr);
    if (name && action == name) {
      // A failed call leaves done false, and the loop goes on to any later action of the same
      // name.
      done = atspi_action_do_action(actions, i, nullptr);
    }
    g_free(name);
  }
  g_object_unref(actions);
  return done;
}

// Sets the contents through the accessibility interface, with no key events, unlike TypeText().
// False when the object has no editable text interface or the call fails.
bool SetText(AtspiAccessible* object, const std::string& text) {
  AtspiEditableText* editable =
      atspi_accessible_get_editable_text_iface(object);
  if (editable == nullptr) return false;
  const bool set =
      atspi_editable_text_set_text_contents(editable, text.c_str(), nullptr);
  g_object_unref(editable);
  return set;
}

bool GrabFocus(AtspiAccessible* object) {
  AtspiComponent* component = atspi_accessible_get_component_iface(object);
  if (component == nullptr) return false;
  // Focused() learns of the change only when the event is handled, so wait with WaitUntil before
  // reading it.
  const bool grabbed = atspi_component_grab_focus(component, nullptr);
  g_object_unref(component);
  return grabbed;
}

namespace {

// The viewable child of the root window titled title, or None.
Window ShownWindow(Display* display, const std::string& title) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = None;
  // Covers the root's direct children, which is where top-level windows are when no window manager
  // puts frames around them.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent,
                  &children, &count)) {
    return None;
  }
  for (unsigned i = 0; i < count && found == None; ++i) {
    XWindowAttributes attributes;
    char* name = nullptr;
    // FocusWindow() gives the result the input focus, and X answers that with an error for a
    // window that is not viewable.
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable &&
        XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
    }
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// The pointer is borrowed: the next focus event handled, or ForgetFocused(), may release the
// object, so take a reference to keep it across a wait.
AtspiAccessible* Focused() { return LastFocused().get(); }

// Call it before the step whose focus change is awaited, or an earlier gain may answer for it.
void ForgetFocused() { LastFocused().reset(); }

bool FocusWindow(const std::string& title, int timeout_ms) {
  Display* display = KeyboardDisplay();
  Window window = None;
  if (!WaitUntil([&] { return (window = ShownWindow(display, title)) != None; },
                 timeout_ms)) {
    return false;
  }
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  // Sends the requests and waits until the server has processed them, so the focus is requested
  // before the caller's next step.
  XSync(display, False);
  return true;
}

AtspiRect ExtentsOf(AtspiAccessible* object) {
  // The zeros remain when the object has no component interface or the call fails.
  AtspiRect rect{0, 0, 0, 0};
  AtspiComponent* component = atspi_accessible_get_component_iface(object);
  if (component == nullptr) return rect;
  if (AtspiRect* got = atspi_component_get_extents(
          component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
    rect = *got;
    g_free(got);
  }
  g_object_unref(component);
  return rect;
}

// Keys go to the window that has the X input focus, so FocusWindow() comes first. Modifiers are
// released in reverse order: with Control and Shift, the order is Control down, Shift down, key
// down, key up, Shift up, Control up.
void PressKey(unsigned keysym, std::vector<unsigned> modifiers) {
  Display* display = KeyboardDisplay();
  for (unsigned modifier : modifiers) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True,
                      CurrentTime);
  }
  const KeyCode key = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend();
       ++modifier) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, *modifier), False,
                      CurrentTime);
  }
  XSync(display, False);
}

namespace {

// The child of root (a top-level window, or the frame around one) titled
// title, or None.
Window WindowTitled(Display* display, Window root, const std::string& title) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  // Unlike ShownWindow(), this does not ask whether a window is viewable. Overwriting root is
  // harmless, as it is a copy.
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) {
    return None;
  }
  Window found = None;
  for (unsigned i = 0; i < count && found == None; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool RequestClose(const std::string& title) {
  Display* display = KeyboardDisplay();
  const Window window =
      WindowTitled(display, DefaultRootWindow(display), title);
  if (window == None) return false;
  // This is the message by which a window manager asks a client to close: type WM_PROTOCOLS, with
  // WM_DELETE_WINDOW as its first item. The program decides what to do with it, so true means the
  // request was sent, not that the window closed.
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  // With an event mask of 0, X delivers the event to the client that created the window.
  XSendEvent(display, window, False, 0, &event);
  XSync(display, False);
  return true;
}

void TypeText(const std::string& text) {
  // Punctuation that the keysym of its own character does not name, and
  // whether it takes Shift, as on a US keyboard.
  static const struct {
    char character;
    KeySym keysym;
    bool shifted;
  } kPunctuation[] = {{'/', XK_slash, false},     {'-', XK_minus, false},
                      {'.', XK_period, false},    {' ', XK_space, false},
                      {'_', XK_underscore, true}, {',', XK_comma, false},
                      {'@', XK_at, true},         {'(', XK_parenleft, true},
                      {')', XK_parenright, true}};
  for (const char c : text) {
    // Letters and digits are their own keysym names, but punctuation has names such as slash, so
    // typing another punctuation character needs an entry in the table.
    const char name[2] = {c, 0};
    KeySym keysym = XStringToKeysym(name);
    bool shifted = std::isupper(static_cast<unsigned char>(c));
    for (const auto& punctuation : kPunctuation) {
      if (punctuation.character == c) {
        keysym = punctuation.keysym;
        shifted = punctuation.shifted;
      }
    }
    // A capital is sent as its small letter's key with Shift held: 'A' becomes the key of 'a' plus
    // Shift.
    PressKey(
        std::isupper(static_cast<unsigned char>(c))
            ? XStringToKeysym(std::string(1, char(std::tolower(c))).c_str())
            : keysym,
        shifted ? std::vector<unsigned>{XK_Shift_L} : std::vector<unsigned>{});
  }
}

void MovePointer(int x, int y) {
  Display* display = KeyboardDisplay();
  // Screen -1 means the one the pointer is on; x and y are absolute positions there.
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
}

}  // namespace frostle
