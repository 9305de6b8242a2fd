// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_EXCHANGER_H_
#define FROSTLE_PAIRING_EXCHANGER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "draw/random_source.h"
#include "pairing/matching.h"
#include "pairing/mutual_search.h"
#include "rules/exclusions.h"

namespace frostle {

// Exchanges of receivers among the lines of a pairing that keep it a
// pairing: every new pair one that may be made and, with --no-mutual, no
// two people giving to each other.
class Exchanger {
 public:
  // Bytes that an exchanger takes, its PairCounts aside.
  static size_t BytesFor();

  // Takes in the pairs of people that lines give to: the lines that will be
  // exchanged, each given a receiver in pairing. Its PairCounts, if any
  // (with --no-mutual and a name on several lines), is charged to budget
  // (std::bad_alloc when it is short). exclusions, pairing and budget must
  // outlive this.
  Exchanger(const Exclusions& exclusions, LinePairing& pairing,
            std::span<const int32_t> lines, MemoryBudget& budget);

  // Gives each of givers (different lines) the receiver of the next, and
  // the last the first's, if that keeps the pairing; else changes nothing.
  // True when done.
  bool Rotate(std::span<const int32_t> givers);

  // True when giver gives to a line it may not, or, with --no-mutual, to a
  // person who gives back to its person.
  bool Breaks(int32_t giver) const;

 private:
  // Rotate() when each new pair may be made, whoever gives back; false
  // (and nothing changed) when one may not.
  bool Turn(std::span<const int32_t> givers);
  // Takes back Turn(givers).
  void TurnBack(std::span<const int32_t> givers);
  int32_t PersonOf(int32_t line) const { return people_.At(line); }
  bool GivesBack(int32_t giver) const;
  bool AnyGivesBack(std::span<const int32_t> givers) const;
  void Count(std::span<const int32_t> givers, int32_t delta);

  const Exclusions& exclusions_;
  const People& people_;
  LinePairing& pairing_;
  // With --no-mutual and a name on several lines: how often each person
  // gives to each; with one line each, the pairing tells.
  std::optional<PairCounts> counts_;
  std::vector<int32_t> held_;  // scratch: the receivers before
};

// For each of lines that breaks the pairing (gives to someone it may not
// or, with --no-mutual, to someone who gives back), tries up to tries
// exchanges with other lines of lines chosen with random (swaps, then
// three lines in turn), and goes over them again while that helps.
// Returns the lines that still break it.
std::vector<int32_t> Untangle(Exchanger& exchanger,
                              std::span<const int32_t> lines, int tries,
                              Mt19937& random, SearchBudget& budget);

}  // namespace frostle

#endif  // FROSTLE_PAIRING_EXCHANGER_H_
