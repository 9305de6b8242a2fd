// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_RUN_OUTPUTS_H_
#define FROSTLE_CLI_RUN_OUTPUTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/read_party.h"
#include "cli/run_messages.h"
#include "draw/publish.h"

namespace frostle {

// The outputs of one run of frostle-draw: the results file or standard
// output, the slips folder and the printed slips. They are checked and
// locked before anything is drawn, then written and put in place all
// together or not at all.
class RunOutputs {
 public:
  // For the outputs that options ask for, saying what happens on messages.
  RunOutputs(const CliOptions& options, RunMessages& messages);
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Where the results go.
  const std::string& results_path() const { return results_path_; }

  // True when the results go to standard output (--output=-).
  bool to_standard_output() const { return to_standard_output_; }

  // Makes sure that each output can go where it should, without taking
  // the place of a file that party reads, and that no other run writes
  // there meanwhile: kGoOn or the status of why not. The slips' file names
  // are charged to party's budget, which must outlive this.
  int Prepare(RunParty& party);

  // Writes the pairs of party's senders and receivers to every output,
  // the slips and the printed slips of the givers at changed (ascending)
  // only when given, puts the outputs in place together, and tells what was
  // written: kDrawn, or the status of why not, nothing having changed.
  int Publish(const RunParty& party,
              const std::vector<int32_t>* changed = nullptr);

  // Tells text, what the run did: on standard output, or on standard
  // error when the results go to standard output.
  void Tell(const std::string& text);

 private:
  int CheckTheResultsPath(const RunParty& party);
  int CheckStandardOutput(const RunParty& party);
  int PrepareTheSlips(RunParty& party);
  int PrepareThePrint(const RunParty& party);
  std::string ClashOfThePrint(const RunParty& party) const;
  int WriteEach(const RunParty& party, const std::vector<int32_t>* changed);
  void WriteTheSlips(const RunParty& party,
                     const std::vector<int32_t>* changed);
  void Print(const RunParty& party, const std::vector<int32_t>* changed);
  void StageEach();
  int WriteToStandardOutput(const RunParty& party);
  int NotPublished(const Publishing& published);
  void TellWritten(const RunParty& party, const std::vector<int32_t>* changed);

  const CliOptions& options_;
  RunMessages& messages_;
  std::string results_path_;
  bool to_standard_output_ = false;
  // Held until the outputs below are gone, and what they left with them.
  FolderLocks locks_;
  PendingFile results_;
  std::optional<PendingFolder> slips_;
  std::optional<Charged> slip_names_bytes_;
  std::vector<std::string> slip_names_;
  std::optional<PendingFile> print_;
  std::vector<PendingOutput*> outputs_;  // in the order they go in place
};

}  // namespace frostle

#endif  // FROSTLE_CLI_RUN_OUTPUTS_H_
