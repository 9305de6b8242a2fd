// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_APPLICATION_H_
#define FROSTLE_UI_APPLICATION_H_

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/form.h"

namespace frostle {

// The program's one application object: its title and icon, its forms, the
// event loop, and the handler that errors escaping event handlers reach.
class Application {
 public:
  // Receives an error that escaped an event handler.
  using ErrorHandler = void (*)(const std::exception& error);

  // The one instance, created at first use.
  static Application& Instance();

  // The application's title, used by its error boxes.
  void SetTitle(std::string title) { title_ = std::move(title); }
  const std::string& Title() const { return title_; }

  // What --version prints; without it the command line has no --version.
  void SetVersionText(std::string text) { version_text_ = std::move(text); }

  // What the command line takes besides options, as --help shows it after
  // "[OPTION…]", such as "[NAMES_FILE]"; none without it.
  void SetArguments(std::string text) { arguments_ = std::move(text); }

  // Starts GTK with the command line, which keeps what GTK does not take,
  // and makes the icon registered as MAINICON/ICO the default window icon.
  // --help (which lists GTK's options) and --version print on standard
  // output and end the process with status 0 before any display is opened;
  // other arguments that are not GTK's are left alone. GTK ends the
  // process itself when it cannot start. Termination is not requested
  // afterwards.
  void Initialize(int* argc, char*** argv);
  bool Initialized() const { return initialized_; }

  // Creates a form of type F; the first one created is the main form.
  template <typename F>
  F& CreateForm() {
    forms_.push_back(std::make_unique<F>());
    return static_cast<F&>(*forms_.back());
  }

  // The first form created, or null.
  Form* MainForm() const { return forms_.empty() ? nullptr : forms_[0].get(); }

  // Shows the main form and handles events until termination is requested.
  void Run();

  // Requests termination: every modal dialog that is running is closed and
  // the event loop returns once the current event is handled, after which
  // the program shuts down. Opens no further dialog.
  void Terminate();

  // True once termination was requested since Initialize.
  bool TerminationRequested() const { return terminated_; }

  // Runs dialog modally and returns its response; returns at once, and
  // GTK_RESPONSE_NONE, when termination is or gets requested.
  int RunModal(GtkDialog* dialog);

  // Destroys every form, the main form last.
  void DestroyForms();

  // Sets the handler that errors escaping event handlers reach.
  void SetErrorHandler(ErrorHandler handler) { error_handler_ = handler; }

  // Hands error to the error handler; without one, prints it to stderr.
  void HandleException(const std::exception& error);

 private:
  Application() = default;

  std::string title_;
  std::string version_text_;
  std::string arguments_;
  bool initialized_ = false;
  bool terminated_ = false;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<GtkDialog*> running_dialogs_;
  ErrorHandler error_handler_ = nullptr;
};

// Runs handler, as every event handler is run: an error that escapes it
// goes to the application's error handler and never into GTK.
template <typename Handler>
void Dispatch(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    Application::Instance().HandleException(error);
  } catch (...) {
    Application::Instance().HandleException(
        std::runtime_error("Unknown error"));
  }
}

}  // namespace frostle

#endif  // FROSTLE_UI_APPLICATION_H_
