#include "app/error_handler.h"

#include <cstdlib>

#include "app/frostle_it.h"
#include "ui/application.h"
#include "ui/message_box.h"

namespace frostle {
namespace {

bool handling_error = false;

}  // namespace

std::string UnhandledErrorText(std::string_view description) {
  std::string text(description);
  if (!text.empty() && text.back() != '.') text += '.';
  text += "\r\rPress OK to ignore and risk data corruption.";
  text += "\rPress Cancel to kill the program.";
  return text;
}

void ReportUnhandledError(const std::exception& error) {
  if (handling_error) EndProgram();
  handling_error = true;
  Application& application = Application::Instance();
  Form* main_form = application.MainForm();
  const bool go_on =
      RunMessageBox(main_form ? main_form->Window() : nullptr,
                    UnhandledErrorText(error.what()), application.Title(),
                    BoxIcon::Error, BoxButtons::OkCancel);
  if (!go_on) EndProgram();
  handling_error = false;
}

void EndProgram() {
  ShutDown();
  std::exit(0);
}

}  // namespace frostle
