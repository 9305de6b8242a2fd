// SPDX-License-Identifier: MIT
#include "pairing/update.h"

#include <algorithm>

#include "names/quote.h"
#include "pairing/matching.h"
#include "pairing/pairing.h"
#include "pairing/reasons.h"
#include "pairing/update_repair.h"
#include "people/people.h"

namespace frostle {
namespace {

constexpr int32_t kNone = UpdateRepair::kFree;

// The lines of an earlier draw against today's sender positions.
struct Lines {
  std::vector<int32_t> next;         // by line: the line of its receiver
  std::vector<int32_t> position_of;  // by line: its position, or kNone
  std::vector<int32_t> receiver;     // by line: its receiver, or kNone
  std::vector<int32_t> line_of;      // by position: its line, or kNone
};

// The header of a results file, as its two names.
constexpr std::string_view kSender = "Sender", kReceiver = "Receiver";

std::string Times(int32_t count) {
  return count == 1 ? "once" : std::to_string(count) + " times";
}

// The person in people of each of names, or kNone: looked up many at a
// time, which is much faster than one by one.
std::vector<int32_t> PersonsOf(const People& people, const SenderList& names) {
  constexpr size_t kChunk = 1024;
  std::vector<int32_t> persons;
  persons.reserve(static_cast<size_t>(names.size()));
  std::string_view chunk[kChunk];
  std::optional<int32_t> found[kChunk];
  size_t taken = 0;
  const auto look_up = [&] {
    people.FindAll({chunk, taken}, found);
    for (size_t k = 0; k < taken; ++k)
      persons.push_back(found[k].value_or(kNone));
    taken = 0;
  };
  for (NameRef ref : names) {
    chunk[taken++] = names.Name(ref);
    if (taken == kChunk) look_up();
  }
  look_up();
  return persons;
}

// The line of each pair's receiver: the k-th pair to give to a name has
// that name's k-th line. "" or why the pairs are not one draw.
std::string Chain(const People& before, const EarlierDraw& earlier,
                  Lines& lines) {
  std::vector<int32_t> received(before.size());
  lines.next = PersonsOf(before, earlier.receivers);
  int32_t line = 0;
  for (NameRef ref : earlier.receivers) {
    const int32_t person = lines.next[line];
    if (person == kNone) {
      return Quoted(earlier.receivers.Name(ref)) + " receives but never gives";
    }
    const int32_t k = received[person]++;
    lines.next[line++] =
        k < before.Count(person) ? before.Positions(person)[k] : kNone;
  }
  for (int32_t person = 0; person < before.size(); ++person) {
    if (received[person] != before.Count(person)) {
      return Quoted(before.Name(person)) + " gives " +
             Times(before.Count(person)) + " but receives " +
             Times(received[person]);
    }
  }
  return "";
}

// Numbers the lines of earlier against the people of today (Lines): ""
// or why earlier is not a draw of theirs.
std::string MatchLines(const People& people, const EarlierDraw& earlier,
                       MemoryBudget& budget, Lines& lines) {
  const People before(earlier.givers, budget);
  if (std::string why = Chain(before, earlier, lines); !why.empty()) {
    return why;
  }
  // The person today of each earlier person, found by its first line.
  const std::vector<int32_t> today = PersonsOf(people, earlier.givers);
  std::vector<int32_t> now(before.size(), kNone);
  lines.position_of.assign(earlier.givers.size(), kNone);
  bool any = false;
  for (int32_t person = 0; person < before.size(); ++person) {
    const int32_t found = today[before.Positions(person)[0]];
    if (found == kNone) continue;
    any = true;
    now[person] = found;
    const auto from = before.Positions(person);
    const auto to = people.Positions(found);
    for (size_t k = 0; k < std::min(from.size(), to.size()); ++k) {
      lines.position_of[from[k]] = to[k];
      lines.line_of[to[k]] = from[k];
    }
  }
  if (!any) return "nobody in it is among the names";
  lines.receiver.resize(lines.next.size());
  for (size_t line = 0; line < lines.next.size(); ++line) {
    lines.receiver[line] = now[before.At(lines.next[line])];
  }
  return "";
}

// The earlier draw as far as it still holds: each giver here whose
// receiver is here keeps them; the giver of a line gone prefers the first
// receiver here along the earlier ring past it.
void StartFrom(const Lines& lines, std::vector<int32_t>& receiver_of,
               std::vector<int32_t>& prefer) {
  const size_t n = lines.line_of.size();
  receiver_of.assign(n, UpdateRepair::kFree);
  prefer.assign(n, UpdateRepair::kFree);
  for (size_t giver = 0; giver < n; ++giver) {
    const int32_t line = lines.line_of[giver];
    if (line == kNone) continue;  // a newcomer
    int32_t next = lines.next[line];
    if (lines.position_of[next] != kNone) {
      receiver_of[giver] = lines.position_of[next];
      continue;
    }
    // Back at its own line when the rest of its ring is gone: that never
    // fits, since nobody gives to themselves.
    while (lines.position_of[next] == kNone && next != line) {
      next = lines.next[next];
    }
    prefer[giver] = lines.position_of[next];
  }
}

// Frees the givers whose kept receiver the rules no longer allow: with
// --no-mutual, of two people who give to each other, the one whose line
// comes first (the search may yet give them back their receiver and
// change the other).
void FreeBroken(const Exclusions& exclusions, std::vector<int32_t>& receiver_of,
                MemoryBudget& budget) {
  const People& people = exclusions.people();
  const size_t n = receiver_of.size();
  for (size_t giver = 0; giver < n; ++giver) {
    const int32_t receiver = receiver_of[giver];
    if (receiver != UpdateRepair::kFree &&
        !exclusions.Allowed(people.At(giver), people.At(receiver))) {
      receiver_of[giver] = UpdateRepair::kFree;
    }
  }
  if (!exclusions.no_mutual()) return;
  PairCounts counts(n, budget);
  for (size_t giver = 0; giver < n; ++giver) {
    if (receiver_of[giver] == UpdateRepair::kFree) continue;
    counts.Add(people.At(giver), people.At(receiver_of[giver]), 1);
  }
  for (size_t giver = 0; giver < n; ++giver) {
    if (receiver_of[giver] == UpdateRepair::kFree) continue;
    const int32_t from = people.At(giver);
    const int32_t to = people.At(receiver_of[giver]);
    if (counts.Get(to, from) > 0) {
      counts.Add(from, to, -1);
      receiver_of[giver] = UpdateRepair::kFree;
    }
  }
}

std::string Givers(int32_t count) {
  return std::to_string(count) + (count == 1 ? " giver" : " givers");
}

// The search from what stays of the earlier draw.
UpdateRepair RepairFor(const Exclusions& exclusions, const Lines& lines,
                       MemoryBudget& budget, int64_t most_steps) {
  std::vector<int32_t> receiver_of, prefer;
  StartFrom(lines, receiver_of, prefer);
  FreeBroken(exclusions, receiver_of, budget);
  const size_t n = lines.line_of.size();
  std::vector<int32_t> had(n, kNone);
  std::vector<bool> fresh(n);
  for (size_t giver = 0; giver < n; ++giver) {
    const int32_t line = lines.line_of[giver];
    fresh[giver] = line == kNone;
    if (line != kNone) had[giver] = lines.receiver[line];
  }
  return UpdateRepair(exclusions, std::move(receiver_of), std::move(had),
                      std::move(prefer), std::move(fresh), budget, most_steps);
}

// Why a search that found nothing failed.
void Refuse(const Exclusions& exclusions, const UpdateRepair& repair,
            MemoryBudget& budget, UpdatedDraw& update) {
  Verdict verdict = Pairing(exclusions, budget).Decide();
  if (verdict.kind != Verdict::Kind::kPossible) {
    update.end = verdict.kind == Verdict::Kind::kImpossible
                     ? UpdateEnd::kNoPairing
                     : UpdateEnd::kUndecided;
    update.why_not = std::move(verdict.why);
    return;
  }
  update.end = UpdateEnd::kTooManyChanges;
  update.why_not = "it would change at least " + Givers(repair.least_changes());
}

// "" when newcomers' lines get from lines from before in receiver_of;
// else a warning naming the people whom newcomers' lines give to more
// often than they have lines from before. The search has newcomers given
// to by givers from before wherever any update can. Its tables are charged
// to budget.
std::string NewcomersAmongThemselves(const People& people, const Lines& lines,
                                     const std::vector<int32_t>& receiver_of,
                                     MemoryBudget& budget) {
  const Charged tables(budget, sizeof(int32_t) * 3 * size_t(people.size()));
  std::vector<int32_t> from_before(people.size());
  std::vector<int32_t> from_newcomers(people.size());
  for (size_t position = 0; position < receiver_of.size(); ++position) {
    if (lines.line_of[position] != kNone) ++from_before[people.At(position)];
  }
  std::vector<int32_t> named;
  for (size_t giver = 0; giver < receiver_of.size(); ++giver) {
    if (lines.line_of[giver] != kNone) continue;
    const int32_t to = people.At(receiver_of[giver]);
    if (++from_newcomers[to] == from_before[to] + 1) named.push_back(to);
  }
  if (named.empty()) return "";
  return "the rules leave no update in which someone from before gives to "
         "every newcomer: " +
         Listed(people, named) +
         (named.size() == 1 ? " gets from a newcomer" : " get from newcomers");
}

}  // namespace

std::string ReadEarlierDraw(NamesFile& file, EarlierDraw& draw) {
  SenderList lines;
  ReceiverList unused;
  std::vector<int64_t> numbers;
  ReadNames(file, lines, unused, &numbers);
  const std::string not_results = "Not a results file: ";
  if (lines.size() == 0) return not_results + "it is empty";
  size_t k = 0;
  for (NameRef ref : lines) {
    // Neither side of a tab is empty: lines are trimmed.
    const std::string_view line = lines.Name(ref);
    const size_t tab = line.find('\t');
    const std::string_view giver = TrimBlanks(line.substr(0, tab));
    const std::string_view receiver =
        tab == std::string_view::npos ? "" : TrimBlanks(line.substr(tab + 1));
    if (k++ == 0) {
      if (giver == kSender && receiver == kReceiver) continue;
      return not_results + "its first line is not \"Sender<TAB>Receiver\"";
    }
    if (tab == std::string_view::npos) {
      return not_results + "line " + std::to_string(numbers[k - 1]) +
             ": no tab between a giver and a receiver";
    }
    draw.givers.Append(giver);
    draw.receivers.Append(receiver);
  }
  return "";
}

UpdatedDraw UpdateDraw(const Exclusions& exclusions, const EarlierDraw& earlier,
                       MemoryBudget& budget, int64_t most_steps) {
  const People& people = exclusions.people();
  size_t n = 0;
  for (int32_t person = 0; person < people.size(); ++person) {
    n += people.Count(person);
  }
  UpdatedDraw update;
  const Charged tables(
      budget, sizeof(int32_t) * (3 * size_t(earlier.givers.size()) + n));
  Lines lines;
  lines.line_of.assign(n, kNone);
  update.why_not = MatchLines(people, earlier, budget, lines);
  if (!update.why_not.empty()) {
    update.end = UpdateEnd::kNotThisParty;
    return update;
  }
  UpdateRepair repair = RepairFor(exclusions, lines, budget, most_steps);
  if (repair.Run() != UpdateRepair::Result::kFound) {
    Refuse(exclusions, repair, budget, update);
    return update;
  }
  update.receiver_of = repair.receiver_of();
  update.warning =
      NewcomersAmongThemselves(people, lines, update.receiver_of, budget);
  for (size_t giver = 0; giver < n; ++giver) {
    const int32_t line = lines.line_of[giver];
    if (line == kNone) ++update.newcomers;
    if (line == kNone ||
        lines.receiver[line] != people.At(update.receiver_of[giver])) {
      update.changed.push_back(static_cast<int32_t>(giver));
    }
  }
  return update;
}

void PutReceivers(const std::vector<int32_t>& receiver_of,
                  const SenderList& senders, ReceiverList& receivers) {
  const std::vector<NameRef> refs(senders.begin(), senders.end());
  NameRef* entries = receivers.data();
  for (size_t giver = 0; giver < refs.size(); ++giver) {
    entries[giver] = refs[receiver_of[giver]];
  }
}

std::string NewReceivers(size_t changed, int32_t newcomers) {
  std::string text = std::to_string(changed) +
                     (changed == 1 ? " giver has" : " givers have") +
                     " a new receiver";
  if (newcomers == 1) text += ", 1 of them a newcomer";
  if (newcomers > 1) {
    text += ", " + std::to_string(newcomers) + " of them newcomers";
  }
  return text + '.';
}

std::string NewReceivers(const SenderList& senders,
                         std::span<const int32_t> changed, int32_t newcomers) {
  std::string text = NewReceivers(changed.size(), newcomers);
  if (changed.empty()) return text;
  text.back() = ':';
  size_t named = 0;
  int32_t at = 0;
  for (NameRef sender : senders) {
    if (named == changed.size() || named == kGiversNamed) break;
    if (changed[named] != at++) continue;
    text += (named++ == 0 ? " " : ", ") + Quoted(senders.Name(sender));
  }
  if (changed.size() > named) {
    text += " and " + std::to_string(changed.size() - named) + " more";
  }
  return text + '.';
}

}  // namespace frostle
