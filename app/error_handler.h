// SPDX-License-Identifier: MIT
#ifndef FROSTLE_APP_ERROR_HANDLER_H_
#define FROSTLE_APP_ERROR_HANDLER_H_

#include <exception>
#include <string>
#include <string_view>

namespace frostle {

// The text of the error box for an error described by description.
std::string UnhandledErrorText(std::string_view description);

// Shows the error box for an error that escaped an event handler, captioned
// with the application's title. OK lets the program go on; Cancel or
// closing the box requests termination, and so does an error that arrives
// while the box of an earlier one is open: the event loop then ends and the
// program shuts down with status 0.
void ReportUnhandledError(const std::exception& error);

}  // namespace frostle

#endif  // FROSTLE_APP_ERROR_HANDLER_H_
