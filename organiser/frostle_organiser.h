// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_FROSTLE_ORGANISER_H_
#define FROSTLE_ORGANISER_FROSTLE_ORGANISER_H_

#include <exception>
#include <string_view>

#include "draw/version.h"

namespace frostle {

// What frostle-organiser --version prints.
inline constexpr std::string_view kOrganiserVersionText =
    "frostle-organiser " FROSTLE_VERSION
    "\n"
    "Copyright (C) 2026 the Frostle It 2 developers\n"
    "License: MIT <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Shows an error that escaped an event handler in a box: OK goes on,
// Cancel ends the program.
void ReportOrganiserError(const std::exception& error);

// The whole program: the resources, GTK with the command line, the window
// (with the names file named on the command line, if any), the event loop
// until the window closes. Returns the exit status: 0, or 128 + the number
// of the signal (SIGINT, SIGTERM, SIGHUP) that closed the window. Signals
// must be held by HoldQuitSignals() first.
int RunOrganiser(int argc, char** argv);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_FROSTLE_ORGANISER_H_
