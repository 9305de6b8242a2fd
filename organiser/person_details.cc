// SPDX-License-Identifier: MIT
#include "organiser/person_details.h"

#include <algorithm>

#include "names/quote.h"

namespace frostle {

// Parties of different lengths are unequal, and so are the same rows in another order. A change to
// wishes or an e-mail address alone leaves the draw the same.
bool SameDraw(const Party& a, const Party& b) {
  return std::ranges::equal(a, b, [](const Person& x, const Person& y) {
    return x.name == y.name && x.household == y.household;
  });
}

bool LooksLikeAnAddress(std::string_view address) {
  const size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 ||
      address.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view domain = address.substr(at + 1);
  const size_t dot = domain.find('.');
  // The domain needs a dot inside it: "a@b", "a@.b" and "a@b." are all turned down.
  if (dot == std::string_view::npos || dot == 0 || domain.ends_with('.')) {
    return false;
  }
  // Taken as unsigned char, so that the bytes of UTF-8 letters do not count as negative and fall
  // below the blank.
  return std::ranges::none_of(address, [](unsigned char c) {
    return c <= ' ' || c == 0x7f || c == ',' || c == ';' || c == '<' ||
           c == '>';
  });
}

std::vector<RowProblem> AddressProblems(const Party& party) {
  std::vector<RowProblem> problems;
  for (size_t row = 0; row < party.size(); ++row) {
    const std::string& email = party[row].email;
    if (email.empty() || LooksLikeAnAddress(email)) continue;
    problems.push_back(
        {{row}, Quoted(email) + " does not look like an e-mail address"});
  }
  return problems;
}

std::string WishesOf(const Party& party, std::string_view name) {
  // A name may stand on several rows; the first of them that has wishes answers for all.
  const auto found = std::ranges::find_if(party, [name](const Person& person) {
    return person.name == name && !person.wishes.empty();
  });
  return found == party.end() ? "" : found->wishes;
}

}  // namespace frostle
