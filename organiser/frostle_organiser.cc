// SPDX-License-Identifier: MIT
#include "organiser/frostle_organiser.h"

#include <string>

#include "organiser/organiser_window.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/resource_list.h"

namespace frostle {

void ReportOrganiserError(const std::exception& error) {
  Application& application = Application::Instance();
  Form* window = application.MainForm();
  const std::string text = std::string(error.what()) +
                           "\n\nPress OK to go on, or Cancel to end the "
                           "program; what is not saved is then lost.";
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
  RegisterResource("MAINICON", "ICO", "/org/frostle/Organiser/frostle-it.ico");
  RegisterOrganiserWindow();
  application.Initialize(&argc, &argv);
  auto& window = application.CreateForm<OrganiserWindow>();
  if (argc > 1) window.OpenFile(argv[1]);
  application.Run();
  application.DestroyForms();
  return 0;
}

}  // namespace frostle
