// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_REASONS_H_
#define FROSTLE_PAIRING_REASONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "people/people.h"
#include "rules/exclusions.h"

namespace frostle {

// Why a pairing cannot be made, in words that name the people, each ""
// when it does not apply. Quick checks, each linear in the people and the
// exclusions but for what it names.

// Names of people in file order, quoted: "\"A\"", "\"A\" and \"B\"",
// "\"A\", \"B\", \"C\" and 4 others".
std::string Listed(const People& people, std::vector<int32_t> persons);

// Someone whom the avoid files keep from everyone else, as a giver or as a
// receiver.
std::string ShutOut(const Exclusions& exclusions);

// group's lines outnumber those of the people in reach, whom alone they
// may give to (Hall's condition): one name on most lines, or a group.
std::string Outnumbered(const Exclusions& exclusions,
                        const std::vector<int32_t>& group,
                        const std::vector<int32_t>& reach);

// With --no-mutual: two people each of whom may give only to the other,
// or may get only from the other.
std::string OnlyEachOther(const Exclusions& exclusions);

// With --no-mutual: why one and other, two people who give to each other
// in every pairing (a part of two), do so: the rules alone, or the others.
std::string LeftToEachOther(const Exclusions& exclusions, int32_t one,
                            int32_t other);

// With --no-mutual: someone who needs more lines of others to give to
// and get from (all different people) than there are who may.
std::string Crowded(const Exclusions& exclusions);

}  // namespace frostle

#endif  // FROSTLE_PAIRING_REASONS_H_
