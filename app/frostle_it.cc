// SPDX-License-Identifier: MIT
#include "app/frostle_it.h"

#include <string>

#include "app/error_handler.h"
#include "app/main_window.h"
#include "ui/application.h"
#include "ui/resource_list.h"

namespace frostle {

void StartUp(int* argc, char*** argv) {
  InitializeMainWindowUnit();
  Application& application = Application::Instance();
  application.SetErrorHandler(ReportUnhandledError);
  application.SetTitle(std::string(ApplicationTitle));
  application.SetVersionText(std::string(kVersionText));
  RegisterResource("MAINICON", "ICO", "/org/frostle/FrostleIt2/frostle-it.ico");
  // The version text must be set by now: --version prints it without a display, and no form can be
  // created without one.
  application.Initialize(argc, argv);
  application.CreateForm<TForm1>();
}

// StartUpTest runs this twice in one process, so both steps must bear being repeated.
void ShutDown() {
  FinalizeMainWindowUnit();
  Application::Instance().DestroyForms();
}

int RunFrostleIt(int argc, char** argv) {
  StartUp(&argc, &argv);
  // Returns after the main window closes or the error handler calls Terminate; both lead to status
  // 0.
  Application::Instance().Run();
  ShutDown();
  return 0;
}

}  // namespace frostle
