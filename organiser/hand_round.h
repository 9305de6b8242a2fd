// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_HAND_ROUND_H_
#define FROSTLE_ORGANISER_HAND_ROUND_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "organiser/party_draw.h"

namespace frostle {

// A draw's slips handed round on one screen: each giver in turn picks
// their name and sees whom they give to, once; only the organiser lets
// someone look again. Who has looked is known, never what they saw.
class HandRound {
 public:
  // A round of no givers.
  HandRound() = default;

  // The round of drawn: each giver's name once, in the order of the names
  // file, with every receiver of that name's lines; of an update only the
  // givers with a new receiver, as their slips are the new ones.
  explicit HandRound(const DrawnParty& drawn);

  // The number of givers.
  size_t size() const { return givers_.size(); }

  // The name of giver, bytes.
  const std::string& Giver(size_t giver) const { return givers_[giver].name; }

  // True once giver has looked and has not been let look again.
  bool Looked(size_t giver) const { return givers_[giver].looked; }

  // How many givers have looked.
  size_t LookedCount() const;

  // The receivers of giver, who now counts as having looked; nothing when
  // giver has looked already.
  std::optional<std::vector<std::string>> Look(size_t giver);

  // Lets giver look once more.
  void LetLookAgain(size_t giver) { givers_[giver].looked = false; }

  // "2 of 6 givers have seen whom they give to.", or "" before anyone has.
  std::string Told() const;

 private:
  struct Slip {
    std::string name;
    std::vector<std::string> receivers;
    bool looked = false;
  };
  std::vector<Slip> givers_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_HAND_ROUND_H_
