// SPDX-License-Identifier: MIT
#include "people/party_details.h"

#include <algorithm>
#include <utility>

namespace frostle {

// Finds the row of a stored name by binary search over where each sender's name begins, which
// works because these offsets ascend with position.
PartyDetails::PartyDetails(const SenderList& senders,
                           std::vector<PartyRow> rows, MemoryBudget& budget)
    : charged_(budget, sizeof(uint64_t) * static_cast<size_t>(senders.size())),
      rows_(std::move(rows)) {
  // Room for exactly the bytes charged, so push_back never reallocates.
  begins_.reserve(static_cast<size_t>(senders.size()));
  for (const NameRef ref : senders) begins_.push_back(ref.begin());
}

const PartyRow& PartyDetails::Of(NameRef ref) const {
  const auto at = std::lower_bound(begins_.begin(), begins_.end(), ref.begin());
  return rows_[static_cast<size_t>(at - begins_.begin())];
}

}  // namespace frostle
