// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_UPDATE_REPAIR_H_
#define FROSTLE_PAIRING_UPDATE_REPAIR_H_

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pairing/matching.h"
#include "people/memory_budget.h"
#include "rules/exclusions.h"

namespace frostle {

// Steps after which an update's search gives up: a second or so.
inline constexpr int64_t kMostUpdateSteps = int64_t{1} << 23;

// The search of an update for the fewest givers to change.
//
// Some givers must find a new receiver (whose receiver is gone, or whom the
// rules no longer let keep theirs, and newcomers, who go first); the
// receivers left without a giver, and the lines of newcomers, are free for
// them. Each such giver in turn takes a free receiver, the one it prefers
// first, or takes over the receiver of a giver who keeps theirs so far,
// who then must change too and joins the end of the line, preferring to
// give to whoever took over. With --no-mutual, taking someone who gives to
// the taker makes them change too, and frees their receiver. For c = the
// fewest changes sure to come, then c + 1 and so on, the search tries
// every way that changes at most c givers, in an order that RandomSource
// shuffles: the first way that keeps every rule changes the fewest givers.
// A giver who had a receiver counts as changed when their receiver's name
// is not the one they had. A newcomer is given to by a giver from before,
// so that newcomers never draw only each other; where no way does that, by
// anyone.
class UpdateRepair {
 public:
  // Marks a giver that must find a receiver, or a giver new to the draw.
  static constexpr int32_t kFree = -1;

  // receiver_of: by sender position, the position of the receiver it keeps,
  // or kFree; what is kept must keep the rules. had: by position, the
  // person it gave to before, if still here, else kFree. prefer: by
  // position, the position of the receiver it should take if it must
  // change, or kFree. fresh: by position, true for the lines of newcomers.
  // exclusions and budget must outlive this; its tables are charged to
  // budget (std::bad_alloc when it is short). The search gives up after
  // most_steps steps.
  UpdateRepair(const Exclusions& exclusions, std::vector<int32_t> receiver_of,
               std::vector<int32_t> had, std::vector<int32_t> prefer,
               std::vector<bool> fresh, MemoryBudget& budget,
               int64_t most_steps = kMostUpdateSteps);

  enum class Result { kFound, kNone, kTooLong };

  // Searches: kFound with receiver_of() complete, kNone when no pairing
  // keeps the rules, or kTooLong when the steps ran out.
  Result Run();

  // The receiver of each giver, complete after kFound.
  const std::vector<int32_t>& receiver_of() const { return receiver_of_; }

  // After kTooLong: givers that every update changes, at least.
  int32_t least_changes() const { return least_changes_; }

 private:
  // The free receivers of one person.
  struct Group {
    int32_t person;
    std::vector<int32_t> slots;  // positions
    int32_t left = 0;
  };

  // The groups that have receivers left, in an order that taking the last
  // receiver of one and giving it back, the last taken first, keeps.
  class Shelf {
   public:
    explicit Shelf(size_t groups = 0) : at_(groups, -1) {}
    int32_t size() const { return static_cast<int32_t>(items_.size()); }
    int32_t operator[](int32_t i) const { return items_[i]; }
    bool Has(int32_t group) const { return at_[group] >= 0; }
    void Add(int32_t group) {
      at_[group] = size();
      items_.push_back(group);
    }
    // Takes group off, and says where it stood.
    int32_t Remove(int32_t group) {
      const int32_t at = at_[group];
      items_[at] = items_.back();
      at_[items_[at]] = at;
      items_.pop_back();
      at_[group] = -1;
      return at;
    }
    // Puts back group, the last taken off, where it stood.
    void Put(int32_t group, int32_t at) {
      Add(group);
      std::swap(items_[at], items_.back());
      at_[items_[at]] = at;
      at_[items_.back()] = size() - 1;
    }

   private:
    std::vector<int32_t> items_;
    std::vector<int32_t> at_;  // by group, or -1
  };

  // What the giver at one depth of the search took.
  struct Choice {
    int32_t offer = -2;     // the last offer tried: see TryOffer()
    int32_t slot = -1;      // the receiver's position, or -1
    int32_t group = -1;     // the free group it came from, or -1
    int32_t shelf_at = -1;  // where it stood when emptied, or -1
    int32_t newcomer_shelf_at = -1;
    int32_t released_slot = -1;  // the released giver's it took, or -1
    int32_t took_over = kFree;   // the kept giver it took over, if any
    int32_t released = 0;        // kept givers it made change
    int32_t changes = 0;         // that it added
  };

  // A kept giver that must change, since the reverse of its pair was
  // taken: its receiver is free until taken.
  struct Released {
    int32_t giver;
    bool taken;
  };

  void MakeGroups(const std::vector<bool>& taken);
  // Changes that every update makes, at least: a giver whose receiver is
  // gone or no longer allowed changes, and with --no-mutual, of two who
  // gave to each other, one. Charges its table to budget.
  int32_t LeastChanges(MemoryBudget& budget) const;
  bool Search(bool newcomers_from_before);
  bool Solve();
  bool TryOffer(size_t depth);
  bool AnyFree(int32_t person) const;
  bool Take(size_t depth, Choice offer, int32_t base);
  bool Fits(int32_t giver, int32_t person) const;
  int32_t ChangesOf(int32_t giver, int32_t person) const;
  void Undo(size_t depth);
  int32_t Person(int32_t position) const {
    return exclusions_.people().At(position);
  }
  // True for a giver that changes whatever it takes.
  bool Sure(int32_t giver) const {
    return !fresh_[giver] && had_[giver] == kFree;
  }

  const Exclusions& exclusions_;
  Charged charged_;
  const int64_t most_steps_;
  std::vector<int32_t> receiver_of_;
  std::vector<int32_t> had_;
  const std::vector<int32_t> prefer_;
  const std::vector<bool> fresh_;
  std::vector<int32_t> must_;  // the givers that must find a receiver
  std::vector<int32_t> kept_;  // the others, shuffled once needed
  bool shuffled_ = false;
  std::vector<Group> groups_;           // the free receivers, shuffled
  std::vector<int32_t> group_of_slot_;  // by position, or -1
  std::vector<int32_t> free_group_;     // by person, or -1
  Shelf all_;                           // the groups with receivers left
  Shelf for_newcomers_;                 // those of people given to before
  std::vector<int32_t> from_before_;    // by person: lines not newcomers'
  int32_t new_people_lines_ = 0;        // lines of people all new
  int32_t least_ = 0;                   // LeastChanges()
  // The search under way: its bound on changes and rule for newcomers, the
  // givers to place in turn and their choices, whether each position is
  // in line_ and who took it over, the changes made and those sure to
  // come.
  int32_t bound_ = 0;
  bool newcomers_from_before_ = true;
  std::vector<int32_t> line_;
  std::vector<Choice> choices_;
  std::vector<bool> changing_;
  std::vector<int32_t> taken_by_;  // by position: who took over, or kFree
  std::vector<Released> released_;
  std::vector<int32_t> fresh_givers_;  // by person: newcomers' lines giving
  int32_t changes_ = 0;
  int32_t sure_left_ = 0;
  // With --no-mutual, how often each person gives to each: kept_counts_
  // of the kept receivers, new_counts_ of those taken in the search.
  std::optional<PairCounts> kept_counts_, new_counts_;
  int64_t steps_ = 0;
  int32_t least_changes_ = 0;
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_UPDATE_REPAIR_H_
