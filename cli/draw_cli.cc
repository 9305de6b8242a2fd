// SPDX-License-Identifier: MIT
#include "cli/draw_cli.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <optional>

#include "cli/cli_options.h"
#include "cli/exclusions.h"
#include "cli/memory_budget.h"
#include "cli/pairing.h"
#include "cli/people.h"
#include "cli/quote.h"
#include "cli/slips.h"
#include "draw/draw_pairs.h"
#include "draw/io_error.h"
#include "draw/names_file.h"
#include "draw/random_source.h"
#include "draw/results_file.h"
#include "draw/version.h"

namespace frostle {
namespace {

enum Status {
  kDrawn = 0,
  kIoError = 1,
  kUsage = 2,
  kCannotOpen = 3,
  kTooFewNames = 4,
  kNoPairing = 5,
  kCannotSave = 6,
};

// A seed from the system's random source, so that nobody can guess it.
uint32_t RandomSeed() {
  uint32_t seed;
  while (getrandom(&seed, sizeof seed, 0) != sizeof seed) {
    if (errno != EINTR) throw IoError("read", "the random source", errno);
  }
  return seed;
}

// "3 and 7", "3, 7 and 9".
std::string Enumerated(const std::vector<int64_t>& lines) {
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) text += k + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[k]);
  }
  return text;
}

// One run of frostle-draw's draw. Each step goes on (kGoOn) or ends the run
// with a message and the status for it.
class DrawCommand {
 public:
  DrawCommand(const CliOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {}

  int Run() {
    int status = Prepare();
    if (status == kGoOn) status = ReadTheNames();
    if (status == kGoOn) status = ReadTheExclusions();
    if (status == kGoOn) status = PrepareTheSlips();
    if (status == kGoOn) status = DrawAndWrite();
    return status;
  }

 private:
  static constexpr int kGoOn = -1;

  // Checks the path and the results file, and seeds the draw.
  int Prepare() {
    if (options_.names_path.empty()) {
      return Fail(kUsage, "the names file's path is empty");
    }
    results_path_ = ResultsPathFor(options_.names_path);
    struct stat info;
    if (options_.no_clobber && ::lstat(results_path_.c_str(), &info) == 0) {
      return Fail(kCannotSave, results_path_ +
                                   ": Exists already; not replaced "
                                   "(--no-clobber)");
    }
    const uint32_t seed = options_.seed ? *options_.seed : RandomSeed();
    SeedRandomSource(seed);
    if (options_.show_seed) Say("seed " + std::to_string(seed));
    return kGoOn;
  }

  // Reads the names and tells of names on several lines.
  int ReadTheNames() {
    const std::string& path = options_.names_path;
    std::string reason;
    std::optional<NamesFile> names = OpenNamesFile(path, &reason);
    if (!names) return Fail(kCannotOpen, path + ": " + reason);
    names_id_ = names->id();
    ReadNames(*names, senders_, receivers_, &lines_);
    if (senders_.size() < 2) return TooFewNames();
    budget_.emplace(senders_.MappedBytes() + receivers_.MappedBytes());
    // Only the options need people; a plain draw compares names.
    if (!options_.avoid_files.empty() || options_.no_mutual) {
      people_.emplace(senders_, *budget_);
    }
    WarnOfRepeatedNames();
    return kGoOn;
  }

  // Reads the avoid files and ends the run when the exclusions leave no
  // pairing, before any pass.
  int ReadTheExclusions() {
    if (!people_) return kGoOn;
    exclusions_.emplace(*people_, options_.no_mutual, *budget_);
    for (const std::string& path : options_.avoid_files) {
      std::string reason;
      std::optional<NamesFile> avoid = OpenNamesFile(path, &reason);
      if (!avoid) return Fail(kCannotOpen, path + ": " + reason);
      exclusions_->ReadAvoidFile(
          *avoid, [this](const std::string& text) { Say("warning: " + text); });
    }
    exclusions_->Seal();
    const std::string why = Pairing(*exclusions_, *budget_).WhyImpossible();
    if (why.empty()) return kGoOn;
    return Fail(kNoPairing,
                options_.names_path + ": No pairing is possible: " + why);
  }

  // The draw of the window, or with exclusions the same passes for longer
  // and then a search, which finds the pairing that exists.
  bool Draw() {
    if (!exclusions_) {
      return DrawPairs(senders_, receivers_) < MaxDrawAttempts;
    }
    const int32_t last_pass = LastPassFor(senders_.size());
    if (DrawPairs(senders_, receivers_, &*exclusions_, last_pass) ==
        last_pass) {
      Pairing(*exclusions_, *budget_).Find(senders_, receivers_);
    }
    return true;
  }

  // Names the slips and makes sure the folder can take them, before
  // anything is written.
  int PrepareTheSlips() {
    if (!options_.slips_folder) return kGoOn;
    slips_ = SlipFileNames(senders_);
    const std::string reason =
        PrepareSlipsFolder(*options_.slips_folder, slips_);
    return reason.empty() ? kGoOn : Fail(kCannotSave, reason);
  }

  int DrawAndWrite() {
    if (!Draw()) return Fail(kNoPairing, NoPairing());
    std::string reason;
    std::optional<ResultsFile> file =
        CreateResultsFile(results_path_, names_id_, &reason);
    if (!file) return Fail(kCannotSave, results_path_ + ": " + reason);
    WriteResults(*file, senders_, receivers_);
    out_ << "Wrote the pairs to " << results_path_ << '\n';
    if (options_.slips_folder) {
      WriteSlips(*options_.slips_folder, slips_, senders_, receivers_);
      out_ << "Wrote " << slips_.size() << " slips to "
           << *options_.slips_folder << '\n';
    }
    return kDrawn;
  }

  void Say(const std::string& text) {
    err_ << "frostle-draw: " << text << '\n';
  }

  int Fail(int status, const std::string& text) {
    Say(text);
    return status;
  }

  int TooFewNames() {
    const std::string& path = options_.names_path;
    if (senders_.size() == 0) return Fail(kTooFewNames, path + ": No names");
    return Fail(kTooFewNames, path + ": Only one name, " +
                                  Quoted(senders_.Name(*senders_.begin())) +
                                  "; a draw needs two");
  }

  void WarnOfRepeatedNames() {
    std::optional<People> own;
    const People& people = people_ ? *people_ : own.emplace(senders_, *budget_);
    for (int32_t person = 0; person < people.size(); ++person) {
      if (people.Count(person) < 2) continue;
      std::vector<int64_t> lines;
      for (int32_t at : people.Positions(person)) lines.push_back(lines_[at]);
      Say("warning: " + Quoted(people.Name(person)) + " is on lines " +
          Enumerated(lines) + "; they count as one person");
    }
  }

  // Why the window's draw found no pairing.
  std::string NoPairing() {
    const People people(senders_, *budget_);
    int32_t most = 0;
    for (int32_t person = 1; person < people.size(); ++person) {
      if (people.Count(person) > people.Count(most)) most = person;
    }
    if (2 * people.Count(most) > senders_.size()) {
      return options_.names_path +
             ": No pairing is possible: " + Quoted(people.Name(most)) + " is " +
             std::to_string(people.Count(most)) + " of the " +
             std::to_string(senders_.size()) + " names";
    }
    return "No acceptable pairing turned up in " +
           std::to_string(MaxDrawAttempts - MinDrawAttempts) + " tries";
  }

  const CliOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  std::string results_path_;
  FileId names_id_{};
  SenderList senders_;
  ReceiverList receivers_;
  std::vector<int64_t> lines_;
  std::optional<MemoryBudget> budget_;
  std::optional<People> people_;
  std::optional<Exclusions> exclusions_;
  std::vector<std::string> slips_;
};

}  // namespace

int RunDrawCli(const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err) {
  const ParsedArgs parsed = ParseArgs(args);
  if (!parsed.options) {
    err << "frostle-draw: " << parsed.error
        << "\nTry 'frostle-draw --help' for more information.\n";
    return kUsage;
  }
  switch (parsed.options->action) {
    case CliOptions::Action::kHelp:
      out << kCliHelp;
      return kDrawn;
    case CliOptions::Action::kVersion:
      out << "frostle-draw " FROSTLE_VERSION "\n";
      return kDrawn;
    case CliOptions::Action::kDraw:
      break;
  }
  try {
    return DrawCommand(*parsed.options, out, err).Run();
  } catch (const IoError& error) {
    err << "frostle-draw: " << error.what() << '\n';
    return kIoError;
  } catch (const std::bad_alloc&) {
    // Reading names reports this as an I/O error naming the file; this is
    // for frostle-draw's own tables, which are all made for the names.
    err << "frostle-draw: "
        << IoError("read", parsed.options->names_path, ENOMEM).what() << '\n';
    return kIoError;
  }
}

}  // namespace frostle
