// SPDX-License-Identifier: MIT
#include "cli/read_party.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

#include "cli/read_table.h"
#include "draw/io_error.h"
#include "names/name_census.h"
#include "names/name_checks.h"
#include "names/quote.h"
#include "pairing/draw_pairing.h"
#include "rules/households.h"

namespace frostle {
namespace {

// Runs the reading steps that come before a draw: the names with their warnings and details, the
// exclusions, the decision whether a pairing exists, and the earlier draw to update. The steps
// share one RunParty, where they fill optionals that later steps test. ReadTheNames has to come
// first, since it makes the budget and, when needed, the people that ReadTheExclusions builds on;
// DecideThePairing then works from those exclusions. ReadTheEarlierDraw compares its file with the
// ids that ReadTheExclusions gathered.
int TooFewNames(const CliOptions& options, RunMessages& messages,
                const SenderList& senders) {
  const std::string path = Quoted(options.names_path);
  if (senders.size() == 0) {
    return messages.Fail(kTooFewNames, path + ": No names");
  }
  // The caller comes here with fewer than two names and none is handled above, so exactly one is
  // left and begin() may be dereferenced.
  return messages.Fail(kTooFewNames,
                       path + ": Only one name, " +
                           Quoted(senders.Name(*senders.begin())) +
                           "; a draw needs two");
}

// Reads the avoid or households file at path with read, saying the first
// few warnings of the file, then how many more there were.
int ReadExclusionFile(const std::string& path,
                      std::string (Exclusions::*read)(NamesFile&,
                                                      const Exclusions::Warn&),
                      RunMessages& messages, RunParty& party) {
  std::string reason;
  std::optional<NamesFile> file = OpenNamesFile(path, &reason);
  if (!file) return messages.Fail(kCannotOpen, Quoted(path) + ": " + reason);
  party.avoid_ids.push_back(file->id());
  int64_t warnings = 0;
  const std::string refusal =
      ((*party.exclusions).*read)(*file, [&](const std::string& text) {
        // Counts every warning, said or not, so that the difference below is the number left
        // unsaid: were kShown 3, a file with 5 warnings would say three and then tell of 2 more.
        if (warnings++ < int64_t{NameCensus::kShown}) {
          messages.Say("warning: " + text);
        }
      });
  if (!refusal.empty()) return messages.Fail(kTooFewNames, refusal);
  if (warnings > int64_t{NameCensus::kShown}) {
    messages.Say("warning: " +
                 MoreLikeThese(warnings - NameCensus::kShown, "lines", path));
  }
  return kGoOn;
}

// Tells of the organiser's households file beside the names file when it
// is not read: the window keeps its households apart.
void NoteHouseholdsBeside(const CliOptions& options, RunMessages& messages) {
  if (!options.households_files.empty()) return;
  const std::string path = HouseholdsFileBeside(options.names_path);
  if (path.empty()) return;
  messages.Say("warning: " + Quoted(path) +
               " is not read; give it with --households to keep its "
               "households apart");
}

// Reads the names file at path into party's senders and receivers.
int ReadTheLines(const std::string& path, RunMessages& messages,
                 RunParty& party) {
  std::string reason;
  std::optional<NamesFile> names = OpenNamesFile(path, &reason);
  if (!names) return messages.Fail(kCannotOpen, Quoted(path) + ": " + reason);
  party.names_id = names->id();
  const ReadEnd end = ReadNames(*names, party.senders, party.receivers,
                                CarefulReading(FileKind::kNames));
  const std::string refusal = RefusalOfNames(end, party.senders, path);
  return refusal.empty() ? kGoOn : messages.Fail(kTooFewNames, refusal);
}

}  // namespace

// Compares file identity, not paths, so a hard link to a file already read is recognised; no id
// gives false.
bool RunParty::IsAnAvoidFile(std::optional<FileId> file) const {
  return file && std::find(avoid_ids.begin(), avoid_ids.end(), *file) !=
                     avoid_ids.end();
}

int ReadTheNames(const CliOptions& options, RunMessages& messages,
                 RunParty& party) {
  const std::string& path = options.names_path;
  std::optional<TableNames> table;
  // table is emplaced only when the path has a table format, so from here on its having a value
  // tells which kind of file was read.
  int status = TableFormatOf(path)
                   ? ReadTableNames(path, messages, party.senders,
                                    party.receivers, table.emplace())
                   : ReadTheLines(path, messages, party);
  if (status != kGoOn) return status;
  if (table) party.names_id = table->id;
  const SenderList& senders = party.senders;
  if (senders.size() < 2) return TooFewNames(options, messages, senders);
  // The budget is made from the mapped size of both lists, so it has to wait until they are
  // filled; the warnings, details, people, exclusions and pairing are all handed it.
  party.budget.emplace(senders.MappedBytes() + party.receivers.MappedBytes());
  try {
    for (const NameWarning& warning :
         table ? WarningsOfTable(path, senders, table->lines, *party.budget)
               : WarningsOfNamesFile(path, party.names_id, senders,
                                     *party.budget)) {
      messages.Say("warning: " + warning.text);
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory during these checks is reported as a failure to read the names file,
    // so the error carries its path.
    throw IoError("read", path, ENOMEM);
  }
  std::vector<PartyRow> rows;
  if (table) rows = std::move(table->rows);
  if (!options.people_path.empty()) {
    // Replaces rows with one for each sender, in sender order; a table's own rows do not survive
    // it.
    status = ReadPeopleFile(options.people_path, messages, senders, rows);
    if (status != kGoOn) return status;
  }
  if (!rows.empty()) {
    party.details.emplace(senders, std::move(rows), *party.budget);
  }
  // Only the options and households need people; a plain draw compares
  // names.
  if (!options.avoid_files.empty() || !options.households_files.empty() ||
      options.no_mutual || options.update_path || options.check ||
      (party.details && AnyHousehold(party.details->rows()))) {
    // Having people is the sign by which ReadTheExclusions goes on, so a case left out of this
    // condition would have its rules skipped without a word.
    party.people.emplace(senders, *party.budget);
  }
  return kGoOn;
}

int ReadTheExclusions(const CliOptions& options, RunMessages& messages,
                      RunParty& party) {
  // Comes before the early return so that a plain draw, which has no people, is warned too.
  NoteHouseholdsBeside(options, messages);
  if (!party.people) return kGoOn;
  party.exclusions.emplace(*party.people, options.no_mutual, *party.budget);
  for (const std::string& path : options.avoid_files) {
    const int status =
        ReadExclusionFile(path, &Exclusions::ReadAvoidFile, messages, party);
    if (status != kGoOn) return status;
  }
  for (const std::string& path : options.households_files) {
    const int status = ReadExclusionFile(path, &Exclusions::ReadHouseholdsFile,
                                         messages, party);
    if (status != kGoOn) return status;
  }
  if (party.details)
    AddHouseholdsOfRows(party.details->rows(), *party.exclusions);
  // Sealed only once the files and the rows have all added their rules, and before the pairing is
  // built from them.
  party.exclusions->Seal();
  return kGoOn;
}

int DecideThePairing(const CliOptions& options, const std::optional<Seed>& seed,
                     RunMessages& messages, RunParty& party) {
  if (!party.exclusions) return kGoOn;
  PairingLimits limits;
  // The searches' own numbers come from the seed, so that the same seed
  // draws the same pairs, but never from RandomSource's.
  if (seed) limits.search_random = SearchRandom(*seed);
  // The callback is handed on to party.pairing and holds party by reference, so party must stay
  // where it is. Percentages round down: 999 of 1000 steps gives 99.
  limits.report = [&party](uint64_t spent, uint64_t steps) {
    if (party.deciding) {
      party.deciding->Update(int64_t(spent * 100 / steps), 100);
    }
  };
  party.pairing.emplace(*party.exclusions, *party.budget, std::move(limits));
  Progress progress = messages.ShowProgress(
      "deciding the pairing, percent of the search's budget");
  party.deciding = &progress;
  const Verdict verdict = party.pairing->Decide();
  // progress dies with this call; with the pointer cleared, a later report does nothing rather
  // than reach for it.
  party.deciding = nullptr;
  return Decided(verdict, options, messages);
}

int ReadTheEarlierDraw(const CliOptions& options, RunMessages& messages,
                       RunParty& party) {
  if (!options.update_path) return kGoOn;
  const std::string& path = *options.update_path;
  std::string reason;
  std::optional<NamesFile> file = OpenNamesFile(path, &reason);
  if (!file) return messages.Fail(kCannotOpen, Quoted(path) + ": " + reason);
  // avoid_ids is filled by ReadTheExclusions, so that step has to run first. The test precedes
  // emplace, which leaves earlier empty on this refusal.
  if (party.IsAnAvoidFile(file->id())) {
    return messages.Fail(kUsage, Quoted(path) +
                                     " is also an --avoid file: no pair of "
                                     "it could stay");
  }
  party.earlier.emplace();
  reason = ReadEarlierDraw(*file, *party.earlier);
  if (reason.empty()) return kGoOn;
  return messages.Fail(kNotTheirDraw, Quoted(path) + ": " + reason);
}

// Any verdict but kPossible ends in kNoPairing; the text from WhyNoDraw, not the status, tells the
// reasons apart.
int Decided(const Verdict& verdict, const CliOptions& options,
            RunMessages& messages) {
  if (verdict.kind == Verdict::Kind::kPossible) return kGoOn;
  return messages.Fail(kNoPairing,
                       Quoted(options.names_path) + ": " + WhyNoDraw(verdict));
}

}  // namespace frostle
