// SPDX-License-Identifier: MIT
#include "app/frostle_it.h"

#include <gtest/gtest.h>
//
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/error_handler.h"
#include "app/main_window.h"
#include "draw/random_source.h"
#include "testing/gui_test_util.h"
#include "testing/small_memory.h"
#include "testing/test_util.h"
#include "ui/application.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

// The cases cover a missing full stop, one already present, and an empty description, which gets
// none and leaves the advice alone.
TEST(UnhandledErrorTextTest, EndsTheDescriptionWithOneFullStop) {
  const std::string advice =
      "\r\rPress OK to ignore and risk data corruption."
      "\rPress Cancel to kill the program.";
  const struct {
    std::string description, text;
  } cases[] = {
      {"Cannot read \"/srv\": Is a directory",
       "Cannot read \"/srv\": Is a directory." + advice},
      {"Disk full.", "Disk full." + advice},
      {"", advice},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnhandledErrorText(c.description), c.text) << c.description;
  }
}

struct Outcome {
  // The exit code, or -1 when the program did not exit normally, as after a signal.
  int status;
  std::string out, err;
};

// Runs the installed program with args and no display.
Outcome RunWithoutDisplay(std::vector<std::string> args) {
  // These pointers lead into program and args, so both must stay alive and unchanged until the
  // spawn returns. Taking args by value gives writable strings to point at.
  std::vector<char*> argv;
  std::string program = FROSTLE_IT_PATH;
  argv.push_back(program.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // g_environ_unsetenv takes over the list it is given and returns the one to use, so only env is
  // freed later.
  gchar** env = g_environ_unsetenv(g_get_environ(), "DISPLAY");
  gchar *out = nullptr, *err = nullptr;
  gint wait_status = 0;
  GError* error = nullptr;
  const bool ran =
      g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr,
                   &out, &err, &wait_status, &error);
  g_strfreev(env);
  EXPECT_TRUE(ran) << (error ? error->message : "");
  if (error) g_error_free(error);
  // A failed spawn can leave out and err null. They become empty strings here, and g_free accepts
  // null.
  Outcome outcome{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
                  out ? out : "", err ? err : ""};
  g_free(out);
  g_free(err);
  return outcome;
}

TEST(CommandLineTest, HelpAndVersionPrintWithoutADisplay) {
  const std::string help_start = "Usage:\n  frostle-it [OPTION";
  // When help and version are both given, the first one decides. An unknown option or a file name
  // before --version does not stop it, and --help answers even when --display names a display.
  const struct {
    std::vector<std::string> args;
    bool version;
  } cases[] = {
      {{"--version"}, true},
      {{"--help"}, false},
      {{"-h"}, false},
      {{"--version", "--help"}, true},
      {{"--help", "--version"}, false},
      {{"--no-such-option", "names.txt", "--version"}, true},
      {{"--display=:99", "--help"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome outcome = RunWithoutDisplay(c.args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    if (c.version) {
      EXPECT_EQ(outcome.out, kVersionText);
      EXPECT_TRUE(outcome.out.starts_with("frostle-it " FROSTLE_VERSION "\n"));
    } else {
      EXPECT_TRUE(outcome.out.starts_with(help_start)) << outcome.out;
      // The toolkit's options and the program's own.
      for (const char* option : {"--display=DISPLAY", "--sync", "--version"}) {
        EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
      }
    }
  }
}

TEST(CommandLineTest, WithoutADisplayAndWithoutHelpTheToolkitEndsIt) {
  const Outcome outcome = RunWithoutDisplay({"names.txt"});
  // This status comes from the toolkit, which ends the process during start-up; RunFrostleIt
  // itself returns nothing but 0.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("cannot open display"), std::string::npos)
      << outcome.err;
}

// The cast is unchecked: it holds only between StartUp and ShutDown, while the main form is the
// TForm1 that StartUp created.
TForm1& MainWindow() {
  return *static_cast<TForm1*>(Application::Instance().MainForm());
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is read on both sides of StartUp, so a second that turns in between does not fail
    // the seed check.
    const std::time_t before = std::time(nullptr);
    int argc = 1;
    char name[] = "frostle-it";
    char* args[] = {name, nullptr};
    char** argv = args;
    StartUp(&argc, &argv);
    const std::time_t after = std::time(nullptr);
    // Seeds cannot be read back from a generator, so first outputs are compared instead: the
    // random source's against those of generators seeded with each of the two times.
    const uint32_t first = Mt19937(RandomSource())();
    seeded_from_clock_ =
        first == std::mt19937(static_cast<uint32_t>(before))() ||
        first == std::mt19937(static_cast<uint32_t>(after))();
  }
  void TearDown() override { ShutDown(); }

  bool seeded_from_clock_ = false;
};

TEST_F(StartUpTest, BringsUpTheSharedStateTheResourcesAndTheWindow) {
  EXPECT_TRUE(seeded_from_clock_);
  EXPECT_EQ(StatusText, "Please select a file to Frostle");
  EXPECT_EQ(Application::Instance().Title(), "Frostle It 2");
  EXPECT_TRUE(Application::Instance().Initialized());
  EXPECT_TRUE(FindResource("TForm1", "FORMDATA").starts_with("<?xml"));
  // The length is passed because the literal starts with a zero byte, which would otherwise end
  // the string at once. The third 16-bit field of an ICO header counts the images, low byte first:
  // 6, as many as the default icons below.
  EXPECT_TRUE(FindResource("MAINICON", "ICO")
                  .starts_with(std::string("\0\0\1\0\6\0", 6)));
  GList* icons = gtk_window_get_default_icon_list();
  EXPECT_EQ(g_list_length(icons), 6u);
  // Frees the list alone; the icons in it still belong to GTK.
  g_list_free(icons);
  EXPECT_STREQ(gtk_window_get_title(MainWindow().Window()), "Frostle It 2");
  // Called here so that the state after it can be checked. TearDown then calls it a second time.
  ShutDown();
  EXPECT_EQ(StatusText, "");
  EXPECT_EQ(Application::Instance().MainForm(), nullptr);
}

TEST_F(StartUpTest, ShowsAnIoErrorInTheErrorBoxAndGoesOnAfterOk) {
  TForm1& form = MainWindow();
  form.Show();
  // The window must be on screen before the button in it can be clicked.
  ASSERT_TRUE(PumpUntil(
      [&] { return gtk_widget_get_mapped(GTK_WIDGET(form.Window())); }));
  TempDir dir;
  WriteTooManyNames(dir / "big.txt");
  SmallMemoryEnv small_memory;
  // A folder, which opens but cannot be read, and a names file larger than
  // the memory the draw may take.
  const struct {
    std::string path, reason;
    // A reference, so small_memory has to outlive the table. Env::Current() is read before the
    // loop installs a ScopedEnv, so the first case runs under the environment that was already in
    // force.
    Env& env;
  } cases[] = {
      {dir.path(), "Is a directory", Env::Current()},
      {dir / "big.txt", "Cannot allocate memory", small_memory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    ScopedEnv scoped(c.env);
    form.EdtFile.SetText(c.path);
    SeenDialog box;
    {
      // In place before the click, so that it is there when the box opens. Its record is copied to
      // box because the answerer ends with this scope.
      DialogAnswerer answerer({PressInDialog(XK_Return)});
      Click(GTK_WIDGET(form.BtnFrostle));
      ASSERT_TRUE(PumpUntil([&] { return answerer.done(); }));
      box = answerer.seen()[0];
    }
    // OK, the default, lets the program go on.
    EXPECT_FALSE(Application::Instance().TerminationRequested());
    EXPECT_EQ(box.title, "Frostle It 2");
    EXPECT_EQ(box.type, GTK_MESSAGE_ERROR);
    // Sorted because the test is about which buttons there are, not the order in which the toolkit
    // lays them out.
    std::vector<std::string> buttons = box.buttons;
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons,
              (std::vector<std::string>{GTK_STOCK_CANCEL, GTK_STOCK_OK}));
    EXPECT_EQ(box.text, "Cannot read \"" + c.path + "\": " + c.reason +
                            ".\r\rPress OK to ignore and risk data "
                            "corruption.\rPress Cancel to kill the program.");
    EXPECT_EQ(box.parent, form.Window());
    FlushEvents();
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(form.Window())));
    // The exception cut the draw short before a later status could be set, so the progress text is
    // still there.
    EXPECT_EQ(StatusText, "Frostling the selected file...");
  }
  // The window is still usable.
  DialogAnswerer about({Respond(GTK_RESPONSE_OK)});
  Click(GTK_WIDGET(form.BtnAbout));
  EXPECT_TRUE(PumpUntil([&] { return about.done(); }));
  EXPECT_EQ(about.seen().at(0).title, "About Frostle It 2");
}

// Runs the whole program with args, doing act once its window is up, and
// ends the process with the program's status; says on stderr when shutdown
// ran.
[[noreturn]] void RunProgram(std::vector<std::string> args,
                             std::function<void(TForm1&)> act) {
  // The timeout callback must convert to a plain C function pointer and so cannot capture act; it
  // reaches it through this static. The static is set once per process, which is enough because
  // this function never returns.
  static std::function<void(TForm1&)> action = std::move(act);
  // RunFrostleIt blocks until the program ends, so act has to run from inside its event loop. The
  // callback looks every 50 milliseconds: TRUE keeps it going until the window is mapped, and
  // FALSE removes it after act has run once.
  g_timeout_add(
      50,
      [](gpointer) -> gboolean {
        Form* form = Application::Instance().MainForm();
        if (!form || !gtk_widget_get_mapped(GTK_WIDGET(form->Window()))) {
          return TRUE;
        }
        action(*static_cast<TForm1*>(form));
        return FALSE;
      },
      nullptr);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status = RunFrostleIt(static_cast<int>(args.size()), argv.data());
  // ShutDown empties StatusText, so an empty text is the sign that it ran.
  if (StatusText.empty()) std::fputs("shut down\n", stderr);
  // _exit skips the flushing of stdio and the destructors of statics, so the message is flushed by
  // hand.
  std::fflush(stderr);
  _exit(status);
}

TEST(ProgramDeathTest, QuitEndsWithStatusZeroWhateverTheArgumentsAndField) {
  // Passes only if the child exits with 0 and its stderr contains "shut down", so an exit that
  // bypasses ShutDown fails even with status 0.
  EXPECT_EXIT(RunProgram({"frostle-it", "--no-such-option", "names.txt"},
                         [](TForm1& form) {
                           form.EdtFile.SetText("/srv/party/names.txt");
                           Click(GTK_WIDGET(form.BtnQuit));
                         }),
              ::testing::ExitedWithCode(0), "shut down");
}

TEST(ProgramDeathTest, TheTitleBarCloseButtonEndsWithStatusZero) {
  EXPECT_EXIT(RunProgram({"frostle-it"},
                         [](TForm1& form) { SendCloseRequest(form.Window()); }),
              ::testing::ExitedWithCode(0), "shut down");
}

// Ends the process with status 3, saying so, unless termination was
// requested: for when the program goes on where it should have ended.
gboolean EndIfGoingOn(gpointer) {
  if (!Application::Instance().TerminationRequested()) {
    std::fputs("went on\n", stderr);
    // Any status but 0 fails the ExitedWithCode(0) of the calling test, and the message on stderr
    // tells why.
    _exit(3);
  }
  return G_SOURCE_REMOVE;
}

// Starts a draw of a folder, which raises an I/O error, and answers the
// error box with answer. Once the box is gone, the program must be ending.
void DrawAFolder(TForm1& form, DialogAnswerer::Answer answer) {
  // The root folder can be opened but not read as a file, which gives the I/O error without any
  // set-up.
  form.EdtFile.SetText("/");
  // Static so that it outlives this function, as the box may still be open when Click returns. The
  // lambda copies answer for the same reason.
  static DialogAnswerer answerer({[answer](GtkDialog* box) {
    // The unary plus turns the lambda into a function pointer, which G_CALLBACK can cast. The
    // check waits for idle time because ReportUnhandledError calls Terminate only after
    // RunMessageBox has returned, later than the unmapping.
    g_signal_connect(box, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer) {
                       g_idle_add(EndIfGoingOn, nullptr);
                     }),
                     nullptr);
    // Comes after the signal is connected, since the answer may close the box straight away.
    answer(box);
  }});
  Click(GTK_WIDGET(form.BtnFrostle));
}

TEST(ProgramDeathTest, EveryAnswerButOkInTheErrorBoxEndsWithStatusZero) {
  const struct {
    const char* answer;
    void (*act)(TForm1&);
  } cases[] = {
      {"Cancel",
       [](TForm1& form) { DrawAFolder(form, Respond(GTK_RESPONSE_CANCEL)); }},
      {"Escape",
       [](TForm1& form) { DrawAFolder(form, PressInDialog(XK_Escape)); }},
      {"the close button",
       [](TForm1& form) {
         DrawAFolder(form,
                     [](GtkDialog* box) { SendCloseRequest(GTK_WINDOW(box)); });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each EXPECT_EXIT runs its statement in a child process, so the statics in RunProgram and
    // DrawAFolder start afresh for every case.
    EXPECT_EXIT(RunProgram({"frostle-it"}, c.act), ::testing::ExitedWithCode(0),
                "shut down");
  }
}

TEST(ProgramDeathTest, ASecondErrorWhileTheBoxIsOpenEndsWithStatusZero) {
  EXPECT_EXIT(RunProgram({"frostle-it"},
                         [](TForm1& form) {
                           DrawAFolder(form, [](GtkDialog*) {
                             // The throw reaches ReportUnhandledError while handling_error is
                             // still true, so it requests termination without a second box.
                             // Nothing answers the first box here; it has to go away because the
                             // program is ending.
                             Dispatch([] {
                               throw std::runtime_error("A second error");
                             });
                           });
                         }),
              ::testing::ExitedWithCode(0), "shut down");
}

}  // namespace
}  // namespace frostle
