// SPDX-License-Identifier: MIT
#include "app/error_handler.h"

#include "ui/application.h"
#include "ui/message_box.h"

namespace frostle {
namespace {

// True while the error box is open, when events still run and a second error can arrive.
bool handling_error = false;

}  // namespace

std::string UnhandledErrorText(std::string_view description) {
  std::string text(description);
  // The empty check also guards back(), which is undefined on an empty string.
  if (!text.empty() && text.back() != '.') text += '.';
  text += "\r\rPress OK to ignore and risk data corruption.";
  text += "\rPress Cancel to kill the program.";
  return text;
}

void ReportUnhandledError(const std::exception& error) {
  Application& application = Application::Instance();
  if (handling_error) {
    // No second box opens. The flag stays set here; the outer call clears it once its own box
    // closes.
    application.Terminate();
    return;
  }
  handling_error = true;
  Form* main_form = application.MainForm();
  const bool go_on =
      RunMessageBox(main_form ? main_form->Window() : nullptr,
                    UnhandledErrorText(error.what()), application.Title(),
                    BoxIcon::Error, BoxButtons::OkCancel);
  handling_error = false;
  if (!go_on) application.Terminate();
}

}  // namespace frostle
