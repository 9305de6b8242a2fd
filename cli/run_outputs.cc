// SPDX-License-Identifier: MIT
#include "cli/run_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "draw/env.h"
#include "draw/io_error.h"
#include "draw/results_file.h"
#include "names/quote.h"
#include "slips/slips.h"
#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#include "slips/slips_pdf.h"
#endif

namespace frostle {

RunOutputs::RunOutputs(const CliOptions& options, RunMessages& messages)
    : options_(options),
      messages_(messages),
      results_path_(options.output_path ? *options.output_path
                                        : ResultsPathFor(options.names_path)),
      to_standard_output_(results_path_ == "-") {}

int RunOutputs::Prepare(RunParty& party) {
  int status = to_standard_output_ ? CheckStandardOutput(party)
                                   : CheckTheResultsPath(party);
  if (status == kGoOn) status = PrepareTheSlips(party);
  if (status == kGoOn) status = PrepareThePrint(party);
  if (status != kGoOn) return status;
  if (slips_) outputs_.push_back(&*slips_);
  if (print_) outputs_.push_back(&*print_);
  // The results go in place last: until then, the earlier results stay.
  if (!to_standard_output_) outputs_.push_back(&results_);
  for (PendingOutput* output : outputs_) {
    const std::string reason = locks_.Lock(output->folder_fd());
    if (!reason.empty()) return messages_.CannotSave(output->path(), reason);
  }
  return kGoOn;
}

int RunOutputs::CheckTheResultsPath(const RunParty& party) {
  std::string reason = results_.Check(results_path_, options_.no_clobber);
  if (reason.empty() && results_.earlier() == party.names_id) {
    reason = "It is the names file";
  }
  if (!reason.empty()) return messages_.CannotSave(results_path_, reason);
  if (party.IsAnAvoidFile(results_.earlier())) {
    return messages_.Fail(kCannotSave,
                          Quoted(results_path_) +
                              " is also an --avoid file; write this year's "
                              "results elsewhere with --output");
  }
  return kGoOn;
}

// Standard output, which the shell opened, may be a file; it must not be
// one that is read.
int RunOutputs::CheckStandardOutput(const RunParty& party) {
  struct stat info;
  if (Env::Current().Fstat(STDOUT_FILENO, &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return kGoOn;
  }
  const FileId id{info.st_dev, info.st_ino};
  if (id == party.names_id) {
    return messages_.Fail(kCannotSave, "standard output: It is the names file");
  }
  if (party.IsAnAvoidFile(id)) {
    return messages_.Fail(kCannotSave,
                          "standard output: It is an --avoid file");
  }
  return kGoOn;
}

int RunOutputs::PrepareTheSlips(RunParty& party) {
  if (!options_.slips_folder) return kGoOn;
  const std::string& path = *options_.slips_folder;
  slips_.emplace();
  const std::string reason = slips_->Check(path);
  if (!reason.empty()) return messages_.CannotSave(path, reason);
  if (!to_standard_output_ && slips_->earlier() == results_.folder()) {
    return messages_.CannotSave(
        results_path_, "In the slips folder; write the results elsewhere");
  }
  slip_names_bytes_.emplace(*party.budget);
  slip_names_ = SlipFileNames(party.senders, *slip_names_bytes_);
  return kGoOn;
}

int RunOutputs::PrepareThePrint(const RunParty& party) {
  if (!options_.print_path) return kGoOn;
  const std::string& path = *options_.print_path;
  if (!FROSTLE_HAVE_PRINT) {
    return messages_.Fail(kUsage, "--print: built without Cairo and Pango");
  }
  print_.emplace();
  std::string reason = print_->Check(path, options_.no_clobber);
  if (reason.empty()) reason = ClashOfThePrint(party);
  return reason.empty() ? kGoOn : messages_.CannotSave(path, reason);
}

// Why the printed slips would take the place of another file of the run,
// or "".
std::string RunOutputs::ClashOfThePrint(const RunParty& party) const {
  const std::string& path = *options_.print_path;
  const std::optional<FileId> earlier = print_->earlier();
  const auto name = [](std::string_view p) {
    return p.substr(p.rfind('/') + 1);
  };
  if (earlier && earlier == party.names_id) return "It is the names file";
  if (!to_standard_output_ &&
      (earlier ? earlier == results_.earlier()
               : print_->folder() == results_.folder() &&
                     name(path) == name(results_path_))) {
    return "It is the results file";
  }
  if (party.IsAnAvoidFile(earlier)) return "It is an --avoid file";
  if (slips_ && slips_->earlier() == print_->folder()) {
    return "In the slips folder; write the PDF elsewhere";
  }
  return "";
}

// Writes the results, the slips and the printed slips unnamed, names them,
// and syncs them to the disk; then puts the slips and the printed slips in
// place, and the results last (or writes them to standard output before).
// Until the results are in place the earlier results have not moved;
// should they not go, the others are taken back, so either everything of
// the run is in place or nothing.
int RunOutputs::Publish(const RunParty& party,
                        const std::vector<int32_t>* changed) {
  int status = WriteEach(party, changed);
  if (status != kGoOn) return status;
  StageEach();
  if (to_standard_output_) {
    status = WriteToStandardOutput(party);
    if (status != kGoOn) return status;
  }
  const Publishing published = PublishTogether(outputs_);
  if (published.refused) return NotPublished(published);
  for (const auto& [output, error] : published.unsynced) {
    messages_.Say("warning: " + Quoted(output->path()) +
                  " is in place, but its folder could not be synced to the "
                  "disk: " +
                  std::strerror(error));
  }
  TellWritten(party, changed);
  return kDrawn;
}

void RunOutputs::Tell(const std::string& text) {
  // Standard output may hold the pairs only.
  if (to_standard_output_) {
    messages_.Say(text);
  } else {
    messages_.out() << text << '\n';
  }
}

int RunOutputs::WriteEach(const RunParty& party,
                          const std::vector<int32_t>* changed) {
  if (!to_standard_output_) {
    const std::string reason = results_.Create();
    if (!reason.empty()) return messages_.CannotSave(results_path_, reason);
    WriteResults(results_.file(), party.senders, party.receivers);
  }
  if (slips_) {
    const std::string reason = slips_->Create();
    if (!reason.empty()) {
      return messages_.CannotSave(*options_.slips_folder, reason);
    }
    WriteTheSlips(party, changed);
  }
  if (print_) {
    const std::string reason = print_->Create();
    if (!reason.empty()) {
      return messages_.CannotSave(*options_.print_path, reason);
    }
    Print(party, changed);
  }
  return kGoOn;
}

void RunOutputs::WriteTheSlips(const RunParty& party,
                               const std::vector<int32_t>* changed) {
  Progress progress = messages_.ShowProgress("writing slip");
  const OnProgress told = [&](int64_t done, int64_t total) {
    progress.Update(done, total);
  };
  const PartyDetails* details = party.details ? &*party.details : nullptr;
  if (changed) {
    WriteSlips(*slips_, slip_names_, party.senders, party.receivers, *changed,
               options_.note, told, details);
  } else {
    WriteSlips(*slips_, slip_names_, party.senders, party.receivers,
               options_.note, told, details);
  }
}

// Writes the printed slips on the paper asked for, of the givers at
// changed only when given, showing how far it has come.
void RunOutputs::Print([[maybe_unused]] const RunParty& party,
                       [[maybe_unused]] const std::vector<int32_t>* changed) {
#if FROSTLE_HAVE_PRINT
  const Paper paper =
      options_.paper ? *PaperNamed(*options_.paper) : SystemPaper();
  Progress progress = messages_.ShowProgress("printing page");
  const auto told = [&](int64_t done, int64_t pages) {
    progress.Update(done, pages);
  };
  const PartyDetails* details = party.details ? &*party.details : nullptr;
  if (changed) {
    WriteSlipsPdf(print_->file(), *options_.print_path, paper, party.senders,
                  party.receivers, *changed, options_.note, told, details);
  } else {
    WriteSlipsPdf(print_->file(), *options_.print_path, paper, party.senders,
                  party.receivers, options_.note, told, details);
  }
#endif
}

// Names what was written beside where it goes, and syncs it: the results,
// the PDF, then each slip and their folder.
void RunOutputs::StageEach() {
  if (!to_standard_output_) results_.Stage({});
  if (print_) print_->Stage({});
  if (!slips_) return;
  Progress progress = messages_.ShowProgress("naming slip");
  slips_->Stage(
      [&](int64_t done, int64_t total) { progress.Update(done, total); });
}

int RunOutputs::WriteToStandardOutput(const RunParty& party) {
  try {
    std::optional<PosixFile> copy = PosixFile::Duplicate(STDOUT_FILENO);
    if (!copy) throw IoError("write", "", errno);
    ResultsFile results("", std::move(*copy));
    WriteResults(results, party.senders, party.receivers);
  } catch (const IoError& error) {
    return messages_.Fail(kIoError,
                          std::string("write error on standard output: ") +
                              std::strerror(error.error_number()));
  }
  return kGoOn;
}

int RunOutputs::NotPublished(const Publishing& published) {
  std::string text =
      Quoted(published.refused->path()) + ": " + published.reason;
  for (const PendingOutput* output : published.stuck) {
    text += "; " + Quoted(output->path()) + " could not be taken back";
  }
  if (to_standard_output_) text += "; the pairs went to standard output";
  return messages_.Fail(kCannotSave, text);
}

// What was written where; nothing when the results went to standard
// output, which holds the pairs only.
void RunOutputs::TellWritten(const RunParty& party,
                             const std::vector<int32_t>* changed) {
  if (to_standard_output_) return;
  std::ostream& out = messages_.out();
  out << "Wrote the pairs to " << Quoted(results_path_) << '\n';
  const size_t slips =
      changed ? changed->size() : static_cast<size_t>(party.senders.size());
  if (slips_) {
    out << "Wrote " << Counted(slips, "slip") << " to "
        << Quoted(*options_.slips_folder) << '\n';
  }
  if (print_) {
    out << "Wrote " << Counted(slips, "printed slip") << " to "
        << Quoted(*options_.print_path) << '\n';
  }
}

}  // namespace frostle
