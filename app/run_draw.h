// SPDX-License-Identifier: MIT
#ifndef FROSTLE_APP_RUN_DRAW_H_
#define FROSTLE_APP_RUN_DRAW_H_

#include <string>
#include <string_view>

namespace frostle {

// The end that one draw command reached.
enum class DrawOutcome {
  NoFileChosen,
  FileNotFound,
  TooFewNames,
  DrawFailed,
  SaveFailed,
  Completed,
};

// The icon of a message box: information (Plain) or warning.
enum class MessageKind { Plain, Warning };

// What the draw command needs from its caller to tell the user how it went.
class DrawReporter {
 public:
  virtual ~DrawReporter() = default;

  // Shows text in the status line and remembers it as the status text.
  virtual void SetStatus(std::string_view text) = 0;

  // Shows a modal box with one OK button; returns once it is dismissed.
  virtual void ShowMessageBox(std::string_view text, std::string_view caption,
                              MessageKind kind) = 0;
};

// The box that tells the user of outcome.
struct OutcomeMessage {
  std::string_view text;
  std::string_view caption;
  MessageKind kind;
};

// The box shown for outcome.
const OutcomeMessage& MessageFor(DrawOutcome outcome);

// Draws the names file at path_text (used byte for byte) and writes the
// results file beside it, reporting through reporter. Returns the outcome;
// throws IoError when reading or writing an open file fails.
DrawOutcome RunDraw(const std::string& path_text, DrawReporter& reporter);

}  // namespace frostle

#endif  // FROSTLE_APP_RUN_DRAW_H_
