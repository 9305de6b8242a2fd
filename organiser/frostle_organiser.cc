// SPDX-License-Identifier: MIT
#include "organiser/frostle_organiser.h"

#include <memory>
#include <string>

#include "organiser/organiser_window.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/resource_list.h"

namespace frostle {

// Runs the organiser from command line to exit, with a box as the last stop for errors.
// RunOrganiser installs the error handler first, then gives the application its texts and
// registers the icon and the window before Initialize, and creates the window after it. A file
// named in the arguments is opened from the event loop, once Run has started.
void ReportOrganiserError(const std::exception& error) {
  Application& application = Application::Instance();
  Form* window = application.MainForm();
  const std::string text = std::string(error.what()) +
                           "\n\nPress OK to go on, or Cancel to end the "
                           "program; what is not saved is then lost.";
  // Without a main window the box simply has no parent.
  if (!RunMessageBox(window ? window->Window() : nullptr, text,
                     application.Title(), BoxIcon::Error,
                     BoxButtons::OkCancel)) {
    application.Terminate();
  }
}

int RunOrganiser(int argc, char** argv) {
  Application& application = Application::Instance();
  application.SetErrorHandler(ReportOrganiserError);
  application.SetTitle("Secret Santa Organiser");
  application.SetVersionText(std::string(kOrganiserVersionText));
  application.SetArguments("[NAMES_FILE]");
  RegisterResource("MAINICON", "ICO", "/org/frostle/Organiser/frostle-it.ico");
  RegisterOrganiserWindow();
  application.Initialize(&argc, &argv);
  auto& window = application.CreateForm<OrganiserWindow>();
  // The file named opens in the window shown, so that a box saying why it
  // cannot stands over the window.
  struct Opening {
    OrganiserWindow* window;
    std::string path;
  };
  if (argc > 1) {
    g_idle_add(
        [](gpointer data) -> gboolean {
          // Frees the request even if OpenFile throws; G_SOURCE_REMOVE makes this a single call,
          // so data is not freed twice.
          const std::unique_ptr<Opening> opening(static_cast<Opening*>(data));
          Dispatch([&] { opening->window->OpenFile(opening->path); });
          return G_SOURCE_REMOVE;
        },
        new Opening{&window, argv[1]});
  }
  application.Run();
  application.DestroyForms();
  return 0;
}

}  // namespace frostle
