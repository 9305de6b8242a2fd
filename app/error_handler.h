#ifndef FROSTLE_APP_ERROR_HANDLER_H_
#define FROSTLE_APP_ERROR_HANDLER_H_

#include <exception>
#include <string>
#include <string_view>

namespace frostle {

// The text of the error box for an error described by description.
std::string UnhandledErrorText(std::string_view description);

// Shows the error box for an error that escaped an event handler, captioned
// with the application's title: OK returns and the program goes on; Cancel
// or closing the box ends the program with status 0, and so does an error
// that arrives while the box of an earlier one is open.
void ReportUnhandledError(const std::exception& error);

// Shuts the program down as at the end of its event loop and exits with
// status 0.
[[noreturn]] void EndProgram();

}  // namespace frostle

#endif  // FROSTLE_APP_ERROR_HANDLER_H_
