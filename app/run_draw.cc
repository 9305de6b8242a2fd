// SPDX-License-Identifier: MIT
#include "app/run_draw.h"

#include "draw/draw_pairs.h"
#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "draw/publish.h"
#include "draw/results_file.h"

namespace frostle {
namespace {

// Takes one draw command from a path to the box that ends it. RunDraw answers an empty path itself
// and hands any other to DrawFromFile, which reads the names, pairs them, publishes the results
// and returns at the first step that fails. MessageFor turns the outcome into a box, shown after
// the status texts. An IoError passes through both functions, so the status then stays at the
// working text and no box appears.
constexpr std::string_view kSelectStatus = "Select a file to Frostle";
constexpr std::string_view kWorkingStatus = "Frostling the selected file...";
constexpr std::string_view kCompleteStatus = "Frostle complete!";

// Everything between the checks of the path and the final box; the lists
// live only here.
DrawOutcome DrawFromFile(const std::string& path_text, DrawReporter& reporter) {
  std::optional<NamesFile> names_file = OpenNamesFile(path_text);
  if (!names_file) return DrawOutcome::FileNotFound;
  reporter.SetStatus(kWorkingStatus);

  SenderList senders;
  ReceiverList receivers;
  ReadNames(*names_file, senders, receivers);
  // Zero names and one name both end here, because a single sender has nobody else to give to.
  if (senders.size() < 2) return DrawOutcome::TooFewNames;
  // Reaching the limit counts as failure, as with "Anna" listed twice.
  if (DrawPairs(senders, receivers) >= MaxDrawAttempts) {
    return DrawOutcome::DrawFailed;
  }

  // Written whole beside the earlier results, which stay as they were
  // until the new ones take their place.
  PendingFile results;
  FolderLocks locks;
  // The operands run left to right: the path is checked before its folder is locked, and the lock
  // is held before Create. Comparing ids refuses a results path that is the names file under
  // another name.
  if (!results.Check(ResultsPathFor(path_text), false).empty() ||
      results.earlier() == names_file->id() ||
      !locks.Lock(results.folder_fd()).empty() || !results.Create().empty()) {
    return DrawOutcome::SaveFailed;
  }
  WriteResults(results.file(), senders, receivers);
  results.Stage({});
  PendingOutput* const outputs[] = {&results};
  if (PublishTogether(outputs).refused) return DrawOutcome::SaveFailed;
  reporter.SetStatus(kCompleteStatus);
  return DrawOutcome::Completed;
}

}  // namespace

const OutcomeMessage& MessageFor(DrawOutcome outcome) {
  static constexpr OutcomeMessage kMessages[] = {
      {"Please choose a file first.", "Frostle It 2 Warning",
       MessageKind::Warning},
      {"Unable to locate selected file!\n\nPlease choose a new file.",
       "Unknown File", MessageKind::Warning},
      {"There are no names in the file to Frostle!\n\n"
       "Please choose a new file.",
       "Frostle It 2 Warning", MessageKind::Warning},
      {"Unable to frostle the selected file!", "Unable To Frostle",
       MessageKind::Warning},
      {"Unable to save the frostle results to file.", "Frostle It 2 Warning",
       MessageKind::Warning},
      {"The selected file has been successfully frostled.", "Frostle Complete!",
       MessageKind::Plain},
  };
  // The outcome's value is the index, so the rows must keep the order of DrawOutcome: TooFewNames
  // is 2 and picks the third.
  return kMessages[static_cast<int>(outcome)];
}

DrawOutcome RunDraw(const std::string& path_text, DrawReporter& reporter) {
  const DrawOutcome outcome = path_text.empty()
                                  ? DrawOutcome::NoFileChosen
                                  : DrawFromFile(path_text, reporter);
  const OutcomeMessage& message = MessageFor(outcome);
  reporter.ShowMessageBox(message.text, message.caption, message.kind);
  if (outcome == DrawOutcome::FileNotFound) reporter.SetStatus(kSelectStatus);
  return outcome;
}

}  // namespace frostle
