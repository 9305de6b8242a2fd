// SPDX-License-Identifier: MIT
#ifndef FROSTLE_APP_FROSTLE_IT_H_
#define FROSTLE_APP_FROSTLE_IT_H_

#include <string_view>

#include "draw/version.h"

namespace frostle {

// The application's title, the caption of its error boxes.
inline constexpr std::string_view ApplicationTitle = "Frostle It 2";

// What frostle-it --version prints.
inline constexpr std::string_view kVersionText =
    "frostle-it " FROSTLE_VERSION
    "\n"
    "Copyright (C) 2026 the Frostle It 2 developers\n"
    "License: MIT <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Brings the program up in its fixed order, up to the main window created:
// the main window unit, the title, the icon, GTK with the command line
// (which keeps what GTK does not take) and Form1.
void StartUp(int* argc, char*** argv);

// Takes the program down after its event loop: the main window unit first,
// then the application's forms.
void ShutDown();

// The whole program: StartUp, the event loop until the main window closes,
// ShutDown. Returns the exit status, 0.
int RunFrostleIt(int argc, char** argv);

}  // namespace frostle

#endif  // FROSTLE_APP_FROSTLE_IT_H_
