// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_QUIT_SIGNALS_H_
#define FROSTLE_UI_QUIT_SIGNALS_H_

#include <functional>

namespace frostle {

// Holds SIGINT, SIGTERM and SIGHUP in the calling thread, and so in every
// thread started from it afterwards: call it first in main, before any
// thread starts. A signal ignored from the start, as under nohup, stays
// ignored.
void HoldQuitSignals();

// Calls quit with the signal's number on the main loop (the default
// context), through Dispatch, each time a signal held by HoldQuitSignals()
// arrives. Call once.
void WatchQuitSignals(std::function<void(int signal)> quit);

}  // namespace frostle

#endif  // FROSTLE_UI_QUIT_SIGNALS_H_
