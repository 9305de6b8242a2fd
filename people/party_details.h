// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PEOPLE_PARTY_DETAILS_H_
#define FROSTLE_PEOPLE_PARTY_DETAILS_H_

#include <cstdint>
#include <span>
#include <vector>

#include "draw/name_lists.h"
#include "people/memory_budget.h"
#include "people/party_table.h"

namespace frostle {

// The details of the people of a draw beyond their names, by sender
// position: each line's e-mail address, wishes and budget, as the rows of a
// party table give them.
class PartyDetails {
 public:
  // The details of senders, which must outlive this, from rows, one for
  // each position in order (their names aside); charges budget for its
  // index first (throws std::bad_alloc when it is short).
  PartyDetails(const SenderList& senders, std::vector<PartyRow> rows,
               MemoryBudget& budget);

  // The details of every line, by position.
  std::span<const PartyRow> rows() const { return rows_; }

  // The details of the line at position.
  const PartyRow& At(int32_t position) const { return rows_[position]; }

  // The details of the line whose stored name ref is, a name of the
  // senders, as a receiver holds it.
  const PartyRow& Of(NameRef ref) const;

 private:
  Charged charged_;  // begins_
  std::vector<PartyRow> rows_;
  std::vector<uint64_t> begins_;  // by position: where its name begins
};

}  // namespace frostle

#endif  // FROSTLE_PEOPLE_PARTY_DETAILS_H_
