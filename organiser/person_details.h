// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PERSON_DETAILS_H_
#define FROSTLE_ORGANISER_PERSON_DETAILS_H_

#include <string>
#include <string_view>
#include <vector>

#include "organiser/party.h"
#include "organiser/party_draw.h"

namespace frostle {

// True when a and b draw alike: the same names and households in the same
// order, whatever their e-mail addresses, wishes and budgets.
bool SameDraw(const Party& a, const Party& b);

// True when address looks like an e-mail address: something, one '@',
// and a domain with a dot inside, without blanks or control characters.
bool LooksLikeAnAddress(std::string_view address);

// A warning on each row of party whose e-mail address does not look like
// one: "\"ann(at)example.org\" does not look like an e-mail address".
std::vector<RowProblem> AddressProblems(const Party& party);

// The wishes of the first row of party named name that has any, or "".
std::string WishesOf(const Party& party, std::string_view name);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PERSON_DETAILS_H_
