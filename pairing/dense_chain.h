// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_DENSE_CHAIN_H_
#define FROSTLE_PAIRING_DENSE_CHAIN_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pairing/matching.h"
#include "rules/exclusions.h"

namespace frostle {

// Whether a move that makes more pairs of people giving to each other is
// kept: always when it makes none, else with chance 1/4^more, drawn from
// RandomSource. Among pairings without such pairs, each is then as likely.
bool KeepsMove(int64_t more);

// The most times a chain runs its moves again to end with no such pairs.
inline constexpr int kMostRounds = 32;

// Random exchanges of receivers among the lines of a dense part (where a
// line may give to most others), made fast: everything a move reads sits
// in one slot per line, and each move is drawn some moves ahead so that the
// memory of its slots is asked for before it is needed. Two lines swap
// receivers, or three pass theirs on in turn, when every new pair may be
// made; with --no-mutual a move that makes k more pairs of people giving to
// each other is kept with chance 1/4^k, as in the sparse parts' chain.
// Numbers from RandomSource.
class DenseChain {
 public:
  // Bytes that a chain of lines lines takes, its PairCounts aside.
  static size_t BytesFor(size_t lines);

  // Takes in the receivers that pairing gives lines, the lines of a part.
  // With --no-mutual, charges its PairCounts to budget (std::bad_alloc
  // when it is short); budget must outlive this.
  DenseChain(const Exclusions& exclusions, const LinePairing& pairing,
             std::span<const int32_t> lines, MemoryBudget& budget);

  // Gives the lines their receivers in a uniformly random order, then
  // repairs by random exchanges each line that breaks the pairing; false
  // (and the receivers as they were) when that fails.
  bool Scramble();

  // Makes moves moves, again while people give to each other (at most a
  // few times), and keeps the last pairing if none do, else the one before
  // (false).
  bool Run(uint64_t moves);

  // Puts the receivers into pairing.
  void WriteTo(LinePairing& pairing) const;

 private:
  struct Slot {
    int32_t giver;     // its person
    int32_t line;      // its receiver line
    int32_t receiver;  // that line's person
  };

  bool Rotate(const int32_t* at, int count, bool strict);
  void Turn(const int32_t* at, int count, int steps);
  void Move(const int32_t* at, int count);
  void RunOnce(uint64_t moves);
  void Tally();
  bool Breaks(int32_t at) const;
  void Count(const int32_t* at, int count, int32_t delta);
  bool Repair();

  const Exclusions& exclusions_;
  MemoryBudget& budget_;
  std::span<const int32_t> lines_;
  std::vector<Slot> slots_;
  std::optional<PairCounts> counts_;  // with --no-mutual: people's pairs
  int64_t mutual_pairs_ = 0;          // pairs of people giving to each other
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_DENSE_CHAIN_H_
