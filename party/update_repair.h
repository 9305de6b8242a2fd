// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_UPDATE_REPAIR_H_
#define FROSTLE_PARTY_UPDATE_REPAIR_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "party/exclusions.h"
#include "party/matching.h"
#include "party/memory_budget.h"

namespace frostle {

// The search of an update for the fewest givers to change.
//
// Some givers must change (whose receiver is gone, or whom the rules no
// longer let keep theirs); the receivers left without a giver, and the
// lines of newcomers, are free for them. Each such giver in turn takes a
// free receiver, the one it prefers first, or the receiver of a giver who
// keeps theirs so far, who then must change too and joins the end of the
// line. The search allows k such takings for k = 0, 1, 2 and so on, and
// tries every choice within them, in an order that RandomSource shuffles;
// the first way that keeps every rule changes the fewest givers. A newcomer
// is given to by a giver from before, so that newcomers never draw only
// each other; where no way does that, by anyone. It takes at most
// kMostSteps steps.
class UpdateRepair {
 public:
  // Marks a giver that must change.
  static constexpr int32_t kFree = -1;

  // Steps after which the search gives up: a second or so.
  static constexpr int64_t kMostSteps = int64_t{1} << 23;

  // receiver_of: by sender position, the position of the receiver it keeps,
  // or kFree; what is kept must keep the rules. prefer: by position, the
  // position of the receiver it should take if it must change, or kFree.
  // fresh: by position, true for the lines of newcomers. exclusions and
  // budget must outlive this; its tables are charged to budget
  // (std::bad_alloc when it is short).
  UpdateRepair(const Exclusions& exclusions, std::vector<int32_t> receiver_of,
               std::vector<int32_t> prefer, std::vector<bool> fresh,
               MemoryBudget& budget);

  enum class Result { kFound, kNone, kTooLong };

  // Searches: kFound with receiver_of() complete, kNone when no pairing
  // keeps the rules, or kTooLong when the steps ran out.
  Result Run();

  // The receiver of each giver, complete after kFound.
  const std::vector<int32_t>& receiver_of() const { return receiver_of_; }

  // After kTooLong: givers that every pairing changes, at least.
  int32_t least_changes() const { return least_changes_; }

 private:
  // The free receivers of one person, of newcomers' lines or not.
  struct Group {
    int32_t person;
    bool fresh;
    std::vector<int32_t> slots;  // positions
    int32_t left = 0;
  };

  // What the giver at one depth of the search took.
  struct Choice {
    int32_t offer = -2;  // the last offer tried: see Offer()
    int32_t slot = -1;   // the receiver's position, or -1
    int32_t group = -1;  // the free group it came from, or -1
    bool took_over = false;
  };

  bool Search(bool newcomers_from_before);
  bool Solve(int32_t most_takeovers, bool newcomers_from_before);
  bool TryOffer(size_t depth, int32_t most_takeovers,
                bool newcomers_from_before);
  bool Fits(int32_t giver, int32_t person, bool fresh_slot, bool more_takeovers,
            bool newcomers_from_before) const;
  void Undo(size_t depth);
  bool KeepsNoMutual() const;
  int32_t Person(int32_t position) const {
    return exclusions_.people().At(position);
  }

  const Exclusions& exclusions_;
  Charged charged_;
  std::vector<int32_t> receiver_of_;
  const std::vector<int32_t> prefer_;
  const std::vector<bool> fresh_;
  std::vector<int32_t> must_;  // the givers that must change
  std::vector<int32_t> kept_;  // the others, shuffled once needed
  bool shuffled_ = false;
  std::vector<Group> groups_;           // the free receivers, shuffled
  std::vector<int32_t> group_of_slot_;  // by position, or -1
  std::vector<int32_t> free_group_;     // by person: not newcomers', or -1
  std::vector<int32_t> line_;           // the givers to place, in turn
  std::vector<Choice> choices_;         // by depth, one per giver of line_
  std::vector<bool> changing_;          // by position: in line_
  int32_t takeovers_ = 0;
  // With --no-mutual, how often each person gives to each: kept_counts_
  // of the kept receivers, new_counts_ of those taken in the search.
  std::optional<PairCounts> kept_counts_, new_counts_;
  int64_t steps_ = 0;
  int32_t least_changes_ = 0;
};

}  // namespace frostle

#endif  // FROSTLE_PARTY_UPDATE_REPAIR_H_
