// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_PARTY_TEST_UTIL_H_
#define FROSTLE_TESTING_PARTY_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <string>

#include "testing/party_tables.h"

namespace frostle {

// A party's tables whose avoid file must read without a warning.
class Tables : public PartyTables {
 public:
  explicit Tables(const PartyShape& party)
      : PartyTables(party, [](const std::string& warning) {
          ADD_FAILURE() << warning;
        }) {}
};

}  // namespace frostle

#endif  // FROSTLE_TESTING_PARTY_TEST_UTIL_H_
