// SPDX-License-Identifier: MIT
#include "organiser/party_draw.h"

#include <algorithm>
#include <new>
#include <optional>

#include "draw/io_error.h"
#include "draw/names_file.h"
#include "draw/random_source.h"
#include "names/name_census.h"
#include "names/name_checks.h"
#include "names/quote.h"
#include "pairing/draw_pairing.h"
#include "pairing/update.h"

namespace frostle {
namespace {

// frostle-draw tells of a header on its first line only; one pasted lower
// down is no name either. Adds a warning in the same words for each such
// name, line line + 1, after frostle-draw's warning of the first.
void WarnOfLowerHeaders(const std::vector<std::string>& names,
                        const std::vector<size_t>& row_of_line,
                        std::vector<RowProblem>& problems) {
  // frostle-draw's header is the first name that is no comment.
  const auto first =
      std::find_if(names.begin(), names.end(),
                   [](const auto& name) { return name[0] != '#'; });
  if (first == names.end()) return;
  auto at = problems.begin() + (LooksLikeHeader(*first) ? 1 : 0);
  for (auto name = first + 1; name != names.end(); ++name) {
    if (!LooksLikeHeader(*name)) continue;
    const size_t line = name - names.begin();
    at = problems.insert(
        at, {{row_of_line[line]},
             Quoted(*name) + " (line " + std::to_string(line + 1) +
                 ") looks like a column's header, not a name; it is drawn "
                 "as a name"});
    ++at;
  }
}

// The warnings of the party's names, on the rows they name, as frostle-draw
// gives them for the names file that SaveParty writes: its lines are the
// rows with a name.
std::vector<RowProblem> Problems(const Party& party, const std::string& path) {
  std::vector<std::string> names;
  std::vector<size_t> row_of_line;  // the row of line k + 1
  for (size_t row = 0; row < party.size(); ++row) {
    if (party[row].name.empty()) continue;
    names.push_back(party[row].name);
    row_of_line.push_back(row);
  }
  std::vector<RowProblem> problems;
  for (NameWarning& warning : WarningsOfRows(names, path)) {
    if (warning.lines.empty()) continue;
    RowProblem& problem = problems.emplace_back();
    problem.text = std::move(warning.text);
    for (const int64_t line : warning.lines) {
      problem.rows.push_back(row_of_line[line - 1]);
    }
  }
  WarnOfLowerHeaders(names, row_of_line, problems);
  return problems;
}

// "A draw is possible: 12 names." or, with warnings, "..., 2 warnings."
std::string PossibleDraw(size_t names, size_t warnings) {
  std::string text = "A draw is possible: " + std::to_string(names) + " names";
  if (warnings > 0) {
    text += ", " + std::to_string(warnings) +
            (warnings == 1 ? " warning" : " warnings");
  }
  return text + '.';
}

std::string TooFew(const SenderList& senders) {
  if (senders.size() == 0) return "No names yet; a draw needs two";
  return "Only one name, " + Quoted(senders.Name(*senders.begin())) +
         "; a draw needs two";
}

// Reads the rules of party and options into rules: "" or why no draw is
// possible. A draw gives its seed, from which the searches draw as
// frostle-draw's do.
std::string Possible(const Party& party, const DrawOptions& options,
                     PartyRules& rules, const SenderList& senders, bool always,
                     SearchReport report,
                     const std::optional<Seed>& seed = std::nullopt) {
  if (senders.size() < 2) return TooFew(senders);
  if (std::string refusal = rules.Read(party, options, always);
      !refusal.empty()) {
    return refusal;
  }
  return WhyNoDraw(rules.Decide(
      seed ? std::optional<Mt19937>(SearchRandom(*seed)) : std::nullopt,
      std::move(report)));
}

// Runs step, which fills drawn or says why not in error: drawn, or null.
template <typename Step>
std::unique_ptr<DrawnParty> Drawing(const Party& party, const Seed& seed,
                                    std::string* error, Step step) {
  auto drawn = std::make_unique<DrawnParty>();
  drawn->seed = seed;
  try {
    PartyRules rules(party, drawn->senders, drawn->receivers);
    *error = step(rules, *drawn);
  } catch (const IoError& failure) {
    *error = Describe(failure);
  } catch (const std::bad_alloc&) {
    *error = "Too many names to draw in this machine's memory";
  }
  return error->empty() ? std::move(drawn) : nullptr;
}

// The update of drawn, whose rules are read, with the earlier draw in the
// results file at path: "" or why not.
std::string Update(PartyRules& rules, DrawnParty& drawn,
                   const DrawOptions& options, const std::string& path) {
  std::optional<NamesFile> file;
  if (std::string error = OpenForWindow(path, file); !error.empty()) {
    return error;
  }
  for (const std::string& avoid : options.avoid_files) {
    std::optional<NamesFile> other = OpenNamesFile(avoid);
    if (other && other->id() == file->id()) {
      return Quoted(path) +
             " is also one of last year's results: no pair of it could stay";
    }
  }
  EarlierDraw earlier;
  if (std::string why = ReadEarlierDraw(*file, earlier); !why.empty()) {
    return Quoted(path) + ": " + why;
  }
  UpdatedDraw update = UpdateDraw(*rules.exclusions(), earlier, rules.budget());
  switch (update.end) {
    case UpdateEnd::kUpdated:
      break;
    case UpdateEnd::kNotThisParty:
      return Quoted(path) + ": Not a draw of this party: " + update.why_not;
    case UpdateEnd::kNoPairing:
      return WhyNoDraw({Verdict::Kind::kImpossible, update.why_not});
    case UpdateEnd::kUndecided:
      return WhyNoDraw({Verdict::Kind::kUndecided, update.why_not});
    case UpdateEnd::kTooManyChanges:
      return Quoted(path) + ": No small update found: " + update.why_not +
             "; draw afresh instead";
  }
  PutReceivers(update.receiver_of, drawn.senders, drawn.receivers);
  drawn.updated_from = path;
  drawn.changed = std::move(update.changed);
  drawn.newcomers = update.newcomers;
  drawn.warning = std::move(update.warning);
  return "";
}

}  // namespace

PartyCheck CheckParty(const Party& party, const DrawOptions& options,
                      const std::string& path, SearchReport report,
                      const std::optional<Seed>& seed) {
  PartyCheck check;
  try {
    check.problems = Problems(party, path);
    auto decided = std::make_shared<DecidedDraw>();
    decided->drawn = std::make_unique<DrawnParty>();
    if (seed) decided->drawn->seed = *seed;
    DrawnParty& drawn = *decided->drawn;
    decided->rules =
        std::make_unique<PartyRules>(party, drawn.senders, drawn.receivers);
    decided->report = std::make_shared<SearchReport>(std::move(report));
    // As frostle-draw --check, which always looks at the people.
    const std::string why = Possible(
        party, options, *decided->rules, drawn.senders, true,
        [slot = decided->report](uint64_t spent, uint64_t steps) {
          if (*slot) (*slot)(spent, steps);
        },
        seed);
    check.possible = why.empty();
    check.verdict =
        why.empty() ? PossibleDraw(drawn.senders.size(), check.problems.size())
                    : why;
    // A draw decides only when there are rules.
    if (seed && why.empty() &&
        (!HouseholdRows(party).empty() || !options.avoid_files.empty() ||
         options.no_mutual)) {
      check.decided = std::move(decided);
    }
  } catch (const IoError& error) {
    check.verdict = Describe(error);
  } catch (const std::bad_alloc&) {
    check.verdict = "Too many names to check in this machine's memory";
  }
  return check;
}

std::unique_ptr<DrawnParty> DrawParty(const Party& party,
                                      const DrawOptions& options,
                                      const Seed& seed, std::string* error,
                                      SearchReport report) {
  return Drawing(party, seed, error, [&](PartyRules& rules, DrawnParty& drawn) {
    std::string why = Possible(party, options, rules, drawn.senders, false,
                               std::move(report), seed);
    if (!why.empty()) return why;
    SeedRandomSource(seed);
    return WhyNoDraw(DrawPairing(drawn.senders, drawn.receivers,
                                 rules.exclusions(), rules.pairing(),
                                 rules.budget()));
  });
}

std::unique_ptr<DrawnParty> DrawDecided(DecidedDraw& decided,
                                        std::string* error,
                                        SearchReport report) {
  *decided.report = std::move(report);
  try {
    SeedRandomSource(decided.drawn->seed);
    *error = WhyNoDraw(
        DrawPairing(decided.drawn->senders, decided.drawn->receivers,
                    decided.rules->exclusions(), decided.rules->pairing(),
                    decided.rules->budget()));
  } catch (const IoError& failure) {
    *error = Describe(failure);
  } catch (const std::bad_alloc&) {
    *error = "Too many names to draw in this machine's memory";
  }
  if (!error->empty()) return nullptr;
  // The rules go first: they hold on to the draw's lists.
  decided.rules.reset();
  return std::move(decided.drawn);
}

std::unique_ptr<DrawnParty> UpdateParty(const Party& party,
                                        const DrawOptions& options,
                                        const std::string& earlier,
                                        const Seed& seed, std::string* error,
                                        SearchReport report) {
  return Drawing(party, seed, error, [&](PartyRules& rules, DrawnParty& drawn) {
    std::string why = Possible(party, options, rules, drawn.senders, true,
                               std::move(report), seed);
    if (!why.empty()) return why;
    SeedRandomSource(seed);
    return Update(rules, drawn, options, earlier);
  });
}

std::string NewSlips(const DrawnParty& drawn) {
  std::string text =
      NewReceivers(drawn.senders, drawn.changed, drawn.newcomers);
  if (!drawn.warning.empty()) text += " Warning: " + drawn.warning + '.';
  return text;
}

}  // namespace frostle
