// SPDX-License-Identifier: MIT
#include "people/party_details.h"

#include <gtest/gtest.h>

#include <utility>

namespace frostle {
namespace {

// Checks that a receiver's name leads back to the row of its own sender line after the receivers
// are reordered, even when two lines hold the same name.
TEST(PartyDetailsTest, FindsTheDetailsOfEachLineAsAReceiverHoldsIt) {
  SenderList senders;
  ReceiverList receivers;
  for (const char* name : {"Ann", "Bo", "Ann", "Cy"}) {
    receivers.Append(senders.Append(name));
  }
  // The two swaps reverse the order: receivers 0 to 3 now hold the names of positions 3, 2, 1, 0.
  std::swap(receivers.data()[0], receivers.data()[3]);
  std::swap(receivers.data()[1], receivers.data()[2]);
  MemoryBudget budget(0);
  const PartyDetails details(senders,
                             {{"", "", "ann@x", "tea", ""},
                              {"", "", "bo@x", "", "5"},
                              {"", "", "ann@y", "", ""},
                              {"", "", "", "socks", "10"}},
                             budget);
  EXPECT_EQ(details.At(1).budget, "5");
  EXPECT_EQ(details.Of(receivers[0]).wishes, "socks");
  // Position 2, the second Ann: where the name begins tells the two apart, not its text.
  EXPECT_EQ(details.Of(receivers[1]).email, "ann@y");
  EXPECT_EQ(details.Of(receivers[2]).email, "bo@x");
  EXPECT_EQ(details.Of(receivers[3]).wishes, "tea");
}

}  // namespace
}  // namespace frostle
