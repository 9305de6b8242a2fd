// SPDX-License-Identifier: MIT
#include "organiser/party_draw.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>

#include "draw/draw_pairs.h"
#include "draw/io_error.h"
#include "draw/names_file.h"
#include "draw/publish.h"
#include "draw/random_source.h"
#include "draw/results_file.h"
#include "party/exclusions.h"
#include "party/memory_budget.h"
#include "party/name_census.h"
#include "party/name_checks.h"
#include "party/pairing.h"
#include "party/people.h"
#include "party/quote.h"
#include "party/slips.h"

namespace frostle {
namespace {

// The names of the party's rows, in order, into drawn; the row of each.
std::vector<size_t> ListNames(const Party& party, DrawnParty& drawn) {
  std::vector<size_t> row_of;
  for (size_t row = 0; row < party.size(); ++row) {
    if (party[row].name.empty()) continue;
    drawn.receivers.Append(drawn.senders.Append(party[row].name));
    row_of.push_back(row);
  }
  return row_of;
}

bool HasHouseholds(const Party& party) {
  return std::any_of(party.begin(), party.end(), [](const Person& person) {
    return !HouseholdLabels(person.household).empty();
  });
}

// What keeps people apart in a draw of the party: its households, the
// avoid files and no_mutual.
class Rules {
 public:
  Rules(const DrawnParty& drawn, const Party& party,
        const std::vector<size_t>& row_of, const DrawOptions& options)
      : budget_(drawn.senders.MappedBytes() + drawn.receivers.MappedBytes()),
        people_(drawn.senders, budget_),
        exclusions_(people_, options.no_mutual, budget_) {
    KeepHouseholdsApart(party, row_of);
    for (const std::string& path : options.avoid_files) {
      std::string reason;
      std::optional<NamesFile> file = OpenNamesFile(path, &reason);
      if (!file) {
        error_ = "Cannot open " + Quoted(path) + ": " + reason;
        return;
      }
      exclusions_.ReadAvoidFile(*file, [](const std::string&) {});
    }
    exclusions_.Seal();
  }

  // Why the files could not be read; "" when they were.
  const std::string& error() const { return error_; }

  std::string WhyImpossible() {
    return Pairing(exclusions_, budget_).WhyImpossible();
  }

  // Draws as frostle-draw does with exclusions: the passes of the window's
  // draw, for longer, then a search.
  void Draw(DrawnParty& drawn) {
    const int32_t last_pass = LastPassFor(drawn.senders.size());
    if (DrawPairs(drawn.senders, drawn.receivers, &exclusions_, last_pass) ==
        last_pass) {
      Pairing(exclusions_, budget_).Find(drawn.senders, drawn.receivers);
    }
  }

 private:
  void KeepHouseholdsApart(const Party& party,
                           const std::vector<size_t>& row_of) {
    std::map<std::string, std::vector<int32_t>> members;
    for (size_t i = 0; i < row_of.size(); ++i) {
      for (const std::string& label :
           HouseholdLabels(party[row_of[i]].household)) {
        members[label].push_back(people_.At(static_cast<int32_t>(i)));
      }
    }
    for (auto& [label, persons] : members) {
      std::sort(persons.begin(), persons.end());
      persons.erase(std::unique(persons.begin(), persons.end()),
                    persons.end());
      for (int32_t giver : persons) {
        for (int32_t receiver : persons) {
          exclusions_.AddAvoided(giver, receiver);
        }
      }
    }
  }

  MemoryBudget budget_;
  People people_;
  Exclusions exclusions_;
  std::string error_;
};

// The warnings of census, one census item at a time, with the rows each
// concerns: every row whose name is one the warning names.
std::vector<RowProblem> Problems(const DrawnParty& drawn,
                                 const std::vector<size_t>& row_of,
                                 const NameCensus& census) {
  std::vector<uint64_t> offsets;  // by sender position
  std::unordered_map<std::string_view, std::vector<size_t>> rows_named;
  size_t i = 0;
  for (NameRef ref : drawn.senders) {
    offsets.push_back(ref.begin());
    rows_named[drawn.senders.Name(ref)].push_back(row_of[i++]);
  }
  std::vector<RowProblem> problems;
  const auto add = [&](const NameCensus& one) {
    std::vector<int64_t> lines;
    for (uint64_t offset : one.Offsets()) {
      const size_t position =
          std::lower_bound(offsets.begin(), offsets.end(), offset) -
          offsets.begin();
      lines.push_back(static_cast<int64_t>(row_of[position]) + 1);
    }
    RowProblem problem;
    WarnOfNames(drawn.senders, one, lines, "",
                [&](const std::string& text) { problem.text = text; });
    for (uint64_t offset : one.Offsets()) {
      for (size_t row :
           rows_named[drawn.senders.Name(NameRef(offset, 0))]) {
        problem.rows.push_back(row);
      }
    }
    std::sort(problem.rows.begin(), problem.rows.end());
    problem.rows.erase(std::unique(problem.rows.begin(), problem.rows.end()),
                       problem.rows.end());
    problems.push_back(std::move(problem));
  };
  for (const Spelling& spelling : census.repeated) {
    NameCensus one;
    one.repeated.push_back(spelling);
    add(one);
  }
  for (const LookAlikes& group : census.look_alikes) {
    NameCensus one;
    one.look_alikes.push_back(group);
    add(one);
  }
  for (uint64_t offset : census.tabs) {
    NameCensus one;
    one.tabs.push_back(offset);
    add(one);
  }
  return problems;
}

std::string TooFew(const DrawnParty& drawn) {
  if (drawn.senders.size() == 0) return "No names yet; a draw needs two";
  return "Only one name, " + Quoted(drawn.senders.Name(*drawn.senders.begin())) +
         "; a draw needs two";
}

}  // namespace

PartyCheck CheckParty(const Party& party, const DrawOptions& options) {
  PartyCheck check;
  DrawnParty drawn;
  const std::vector<size_t> row_of = ListNames(party, drawn);
  try {
    MemoryBudget budget(drawn.senders.MappedBytes() +
                        drawn.receivers.MappedBytes());
    check.problems =
        Problems(drawn, row_of, TakeNameCensus(drawn.senders, budget));
    if (drawn.senders.size() < 2) {
      check.verdict = TooFew(drawn);
      return check;
    }
    Rules rules(drawn, party, row_of, options);
    const std::string why =
        rules.error().empty() ? rules.WhyImpossible() : rules.error();
    check.possible = why.empty();
    check.verdict = why.empty() ? "A draw is possible: " +
                                      std::to_string(drawn.senders.size()) +
                                      " names."
                                : "No draw is possible: " + why;
  } catch (const IoError& error) {
    check.verdict = Describe(error);
  } catch (const std::bad_alloc&) {
    check.verdict = "Too many names to check in this machine's memory";
  }
  return check;
}

std::unique_ptr<DrawnParty> DrawParty(const Party& party,
                                      const DrawOptions& options,
                                      uint32_t seed, std::string* error) {
  auto drawn = std::make_unique<DrawnParty>();
  drawn->seed = seed;
  const std::vector<size_t> row_of = ListNames(party, *drawn);
  if (drawn->senders.size() < 2) {
    *error = TooFew(*drawn);
    return nullptr;
  }
  SeedRandomSource(seed);
  try {
    if (!options.no_mutual && options.avoid_files.empty() &&
        !HasHouseholds(party)) {
      if (DrawPairs(drawn->senders, drawn->receivers) < MaxDrawAttempts) {
        return drawn;
      }
      *error = "No acceptable pairing turned up in " +
               std::to_string(MaxDrawAttempts - MinDrawAttempts) + " tries";
      return nullptr;
    }
    Rules rules(*drawn, party, row_of, options);
    *error = rules.error().empty() ? rules.WhyImpossible() : rules.error();
    if (!error->empty()) return nullptr;
    rules.Draw(*drawn);
    return drawn;
  } catch (const IoError& failure) {
    *error = Describe(failure);
  } catch (const std::bad_alloc&) {
    *error = "Too many names to draw in this machine's memory";
  }
  return nullptr;
}

std::string SameDrawCommand(const std::string& names_path, const Party& party,
                            const DrawOptions& options,
                            const DrawnParty& drawn) {
  std::string command = "frostle-draw --seed " + std::to_string(drawn.seed);
  if (HasHouseholds(party)) {
    command += " --households " + Quoted(HouseholdsPathFor(names_path));
  }
  for (const std::string& path : options.avoid_files) {
    command += " --avoid " + Quoted(path);
  }
  if (options.no_mutual) command += " --no-mutual";
  return command + " " + Quoted(names_path);
}

std::string SavePairs(const std::string& path, const DrawnParty& drawn,
                      const std::vector<std::string>& kept) {
  const auto cannot = [&](const std::string& reason) {
    return "Cannot save " + Quoted(path) + ": " + reason;
  };
  try {
    PendingFile results;
    std::string reason = results.Check(path, false);
    if (!reason.empty()) return cannot(reason);
    for (const std::string& file : kept) {
      struct stat info;
      if (results.earlier() &&
          Env::Current().Fstatat(AT_FDCWD, file.c_str(), &info, 0) == 0 &&
          *results.earlier() == FileId{info.st_dev, info.st_ino}) {
        return cannot("It is " + Quoted(file) +
                      ", which the draw reads; save the pairs elsewhere");
      }
    }
    reason = results.Create();
    if (!reason.empty()) return cannot(reason);
    WriteResults(results.file(), drawn.senders, drawn.receivers);
    reason = results.Publish();
    return reason.empty() ? "" : cannot(reason);
  } catch (const IoError& error) {
    return Describe(error);
  }
}

std::string SaveSlips(const std::string& path, const DrawnParty& drawn) {
  const auto cannot = [&](const std::string& reason) {
    return "Cannot save the slips in " + Quoted(path) + ": " + reason;
  };
  try {
    PendingFolder folder;
    std::string reason = folder.Check(path);
    if (reason.empty()) reason = folder.Create();
    if (!reason.empty()) return cannot(reason);
    MemoryBudget budget(drawn.senders.MappedBytes() +
                        drawn.receivers.MappedBytes());
    WriteSlips(folder, SlipFileNames(drawn.senders, budget), drawn.senders,
               drawn.receivers);
    reason = folder.Publish();
    if (!reason.empty()) return cannot(reason);
    folder.Commit();
    return "";
  } catch (const IoError& error) {
    return Describe(error);
  } catch (const std::bad_alloc&) {
    return cannot(std::strerror(ENOMEM));
  }
}

}  // namespace frostle
