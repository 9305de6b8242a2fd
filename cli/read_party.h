// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_READ_PARTY_H_
#define FROSTLE_CLI_READ_PARTY_H_

#include <optional>
#include <vector>

#include "cli/cli_options.h"
#include "cli/run_messages.h"
#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "draw/random_source.h"
#include "pairing/pairing.h"
#include "pairing/update.h"
#include "people/memory_budget.h"
#include "people/party_details.h"
#include "people/people.h"
#include "rules/exclusions.h"

namespace frostle {

// What a run of frostle-draw read, and the rules and pairing made of it.
struct RunParty {
  FileId names_id{};
  SenderList senders;
  ReceiverList receivers;              // once drawn or updated
  std::optional<MemoryBudget> budget;  // for every table made for the names
  std::optional<People> people;        // when the options need them
  // Each line's e-mail address, wishes and budget, when a party table or
  // the people file beside the names gives them.
  std::optional<PartyDetails> details;
  std::optional<Exclusions> exclusions;
  std::optional<Pairing> pairing;
  Progress* deciding = nullptr;        // while the pairing is decided
  std::vector<FileId> avoid_ids;       // of the avoid and households files read
  std::optional<EarlierDraw> earlier;  // with --update

  // True when file is one of the --avoid files, by whatever name.
  bool IsAnAvoidFile(std::optional<FileId> file) const;
};

// The steps below go on (kGoOn) or end the run, having said why, with the
// status for it. Each throws IoError, or std::bad_alloc for a table of its
// own, as reading names does.

// Reads the names, from a names file or a party table (.csv or .tsv),
// refuses a file that cannot be meant as names, and tells of names that
// the organiser may not have meant; then the details of the people, from
// the table or the people file of --party.
int ReadTheNames(const CliOptions& options, RunMessages& messages,
                 RunParty& party);

// Reads the avoid and households files and the households of the party
// table, warning of the households file beside the names file when it is
// not read.
int ReadTheExclusions(const CliOptions& options, RunMessages& messages,
                      RunParty& party);

// Decides, before any draw, whether the exclusions leave a pairing; the
// search's numbers come from seed (none with --check).
int DecideThePairing(const CliOptions& options, const std::optional<Seed>& seed,
                     RunMessages& messages, RunParty& party);

// Reads the earlier results that --update brings up to date.
int ReadTheEarlierDraw(const CliOptions& options, RunMessages& messages,
                       RunParty& party);

// kGoOn when verdict leaves a pairing; else says why not, or that it could
// not be decided: kNoPairing.
int Decided(const Verdict& verdict, const CliOptions& options,
            RunMessages& messages);

}  // namespace frostle

#endif  // FROSTLE_CLI_READ_PARTY_H_
