// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_SILENT_REPORTER_H_
#define FROSTLE_TESTING_SILENT_REPORTER_H_

#include <string_view>

#include "app/run_draw.h"

namespace frostle {

// A DrawReporter that shows nothing, for draws whose files are what counts.
class SilentReporter : public DrawReporter {
 public:
  void SetStatus(std::string_view) override {}
  void ShowMessageBox(std::string_view, std::string_view,
                      MessageKind) override {}
};

}  // namespace frostle

#endif  // FROSTLE_TESTING_SILENT_REPORTER_H_
