// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_UPDATE_H_
#define FROSTLE_PAIRING_UPDATE_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "pairing/update_repair.h"
#include "people/memory_budget.h"
#include "rules/exclusions.h"

namespace frostle {

// The pairs of an earlier draw, as its results file holds them: the giver
// of pair i is givers' name i, its receiver receivers' name i.
struct EarlierDraw {
  SenderList givers;
  SenderList receivers;
};

// Reads into draw (empty) the pairs of an open results file: the line
// "Sender<TAB>Receiver", then "giver<TAB>receiver" lines, each side
// trimmed as names are; closes the file. "" or why it is not a results
// file, naming the line. Throws IoError as ReadNames.
std::string ReadEarlierDraw(NamesFile& file, EarlierDraw& draw);

// How an update ended.
enum class UpdateEnd {
  kUpdated,
  kNotThisParty,    // the earlier draw is not one of these people's
  kNoPairing,       // no pairing keeps the rules at all
  kUndecided,       // whether any pairing does, the search could not tell
  kTooManyChanges,  // no update found within the search's bounds
};

// An earlier draw brought up to date.
struct UpdatedDraw {
  UpdateEnd end = UpdateEnd::kUpdated;
  // When not updated, why not, naming the people.
  std::string why_not;
  // By sender position: the sender position of its receiver.
  std::vector<int32_t> receiver_of;
  // The sender positions whose receiver is not the name they had, in
  // order, newcomers' included.
  std::vector<int32_t> changed;
  // How many of changed give for the first time.
  int32_t newcomers = 0;
  // When the rules leave no update in which givers from before give to
  // every newcomer: a warning that says so and names those who get from a
  // newcomer; else "".
  std::string warning;
};

// Brings earlier up to date with the people of exclusions (sealed),
// changing as few givers' receivers as the rules allow. A giver keeps
// their receiver where both are still here and the rules allow it. A
// person gone leaves their ring: their giver takes their receiver. A
// newcomer goes between a giver from before and that giver's receiver.
// Where that would have someone give to themselves or break a rule, the
// fewest further givers change (UpdateRepair), with RandomSource choosing
// among equals: the seed decides everything. Newcomers are given to by
// givers from before; where no update keeps the rules so, newcomers give
// to them too, and warning says so. A name on k lines is k
// people here: its first lines are those of the earlier draw, in order;
// lines beyond those it had are newcomers, lines it lost are gone. Tables
// are charged to budget (std::bad_alloc when it is short). The search
// gives up after most_steps steps: kTooManyChanges.
UpdatedDraw UpdateDraw(const Exclusions& exclusions, const EarlierDraw& earlier,
                       MemoryBudget& budget,
                       int64_t most_steps = kMostUpdateSteps);

// Puts into receivers, which holds an entry per sender, the receiver of
// each sender position that receiver_of gives.
void PutReceivers(const std::vector<int32_t>& receiver_of,
                  const SenderList& senders, ReceiverList& receivers);

// How many givers an update gave a new receiver, changed of them, such as
// "3 givers have a new receiver, 1 of them a newcomer."
std::string NewReceivers(size_t changed, int32_t newcomers);

// How many givers with a new receiver NewReceivers names at most.
inline constexpr size_t kGiversNamed = 10;

// As NewReceivers above, for the givers at changed (sender positions of
// senders, in order), naming each of the first kGiversNamed of them and
// then how many more: "2 givers have a new receiver: \"Anna\", \"Bert\"."
std::string NewReceivers(const SenderList& senders,
                         std::span<const int32_t> changed, int32_t newcomers);

}  // namespace frostle

#endif  // FROSTLE_PAIRING_UPDATE_H_
