// SPDX-License-Identifier: MIT
#include "app/frostle_it.h"

#include <gtest/gtest.h>
//
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/error_handler.h"
#include "draw/random_source.h"
#include "testing/gui_test_util.h"
#include "testing/small_memory.h"
#include "testing/test_util.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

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

TForm1& MainWindow() {
  return *static_cast<TForm1*>(Application::Instance().MainForm());
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::time_t before = std::time(nullptr);
    int argc = 1;
    char name[] = "frostle-it";
    char* args[] = {name, nullptr};
    char** argv = args;
    StartUp(&argc, &argv);
    const std::time_t after = std::time(nullptr);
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
  EXPECT_TRUE(FindResource("MAINICON", "ICO")
                  .starts_with(std::string("\0\0\1\0\6\0", 6)));
  GList* icons = gtk_window_get_default_icon_list();
  EXPECT_EQ(g_list_length(icons), 6u);
  g_list_free(icons);
  EXPECT_STREQ(gtk_window_get_title(MainWindow().Window()), "Frostle It 2");
  ShutDown();
  EXPECT_EQ(StatusText, "");
  EXPECT_EQ(Application::Instance().MainForm(), nullptr);
}

TEST_F(StartUpTest, ShowsAnIoErrorInTheErrorBoxAndGoesOnAfterOk) {
  TForm1& form = MainWindow();
  form.Show();
  ASSERT_TRUE(PumpUntil(
      [&] { return gtk_widget_get_mapped(GTK_WIDGET(form.Window())); }));
  TempDir dir;
  WriteTooManyNames(dir / "big.txt");
  SmallMemoryEnv small_memory;
  // A folder, which opens but cannot be read, and a names file larger than
  // the memory the draw may take.
  const struct {
    std::string path, reason;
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
      DialogAnswerer answerer({PressInDialog(XK_Return)});
      Click(GTK_WIDGET(form.BtnFrostle));
      ASSERT_TRUE(PumpUntil([&] { return answerer.done(); }));
      box = answerer.seen()[0];
    }
    // OK, the default, lets the program go on.
    EXPECT_FALSE(Application::Instance().TerminationRequested());
    EXPECT_EQ(box.title, "Frostle It 2");
    EXPECT_EQ(box.type, GTK_MESSAGE_ERROR);
    std::vector<std::string> buttons = box.buttons;
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons,
              (std::vector<std::string>{GTK_STOCK_CANCEL, GTK_STOCK_OK}));
    EXPECT_EQ(box.text, "Cannot read \"" + c.path + "\": " + c.reason +
                            ".\r\rPress OK to ignore and risk data "
                            "corruption.\rPress Cancel to kill the program.");
    PumpFor(50);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(form.Window())));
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
  static std::function<void(TForm1&)> action = std::move(act);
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
  if (StatusText.empty()) std::fputs("shut down\n", stderr);
  std::fflush(stderr);
  _exit(status);
}

TEST(ProgramDeathTest, QuitEndsWithStatusZeroWhateverTheArgumentsAndField) {
  EXPECT_EXIT(RunProgram({"frostle-it", "--no-such-option", "names.txt"},
                         [](TForm1& form) {
                           form.EdtFile.SetText("/srv/party/names.txt");
                           Click(GTK_WIDGET(form.BtnQuit));
                         }),
              ::testing::ExitedWithCode(0), "shut down");
}

TEST(ProgramDeathTest, TheTitleBarCloseButtonEndsWithStatusZero) {
  EXPECT_EXIT(
      RunProgram({"frostle-it"},
                 [](TForm1& form) {
                   // What a window manager sends for the close button.
                   Display* display =
                       GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
                   XEvent event = {};
                   event.xclient.type = ClientMessage;
                   event.xclient.window = GDK_WINDOW_XID(
                       gtk_widget_get_window(GTK_WIDGET(form.Window())));
                   event.xclient.message_type =
                       XInternAtom(display, "WM_PROTOCOLS", False);
                   event.xclient.format = 32;
                   event.xclient.data.l[0] =
                       XInternAtom(display, "WM_DELETE_WINDOW", False);
                   event.xclient.data.l[1] = CurrentTime;
                   XSendEvent(display, event.xclient.window, False, 0, &event);
                   XFlush(display);
                 }),
      ::testing::ExitedWithCode(0), "shut down");
}

// Starts a draw of a folder, which raises an I/O error, and answers the
// error box with answer.
void DrawAFolder(TForm1& form, DialogAnswerer::Answer answer) {
  form.EdtFile.SetText("/");
  static DialogAnswerer answerer({std::move(answer)});
  Click(GTK_WIDGET(form.BtnFrostle));
}

TEST(ProgramDeathTest, CancelInTheErrorBoxEndsWithStatusZero) {
  EXPECT_EXIT(RunProgram({"frostle-it"},
                         [](TForm1& form) {
                           DrawAFolder(form, Respond(GTK_RESPONSE_CANCEL));
                         }),
              ::testing::ExitedWithCode(0), "shut down");
}

TEST(ProgramDeathTest, ASecondErrorWhileTheBoxIsOpenEndsWithStatusZero) {
  EXPECT_EXIT(RunProgram({"frostle-it"},
                         [](TForm1& form) {
                           DrawAFolder(form, [](GtkDialog*) {
                             Dispatch([] {
                               throw std::runtime_error("A second error");
                             });
                           });
                         }),
              ::testing::ExitedWithCode(0), "shut down");
}

}  // namespace
}  // namespace frostle
