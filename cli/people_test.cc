// SPDX-License-Identifier: MIT
#include "people/people.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/draw_cli.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

constexpr uint32_t Kept(std::string_view name) {
  return NameRef(0, FingerprintOf(name)).fingerprint();
}

// Three names whose fingerprints tie, found by trying millions, and whose
// hashes agree in their low bits as well, so that they meet in the small
// tables of People.
constexpr std::string_view kTied[] = {"Mario Lorenz 6901", "Maria Lorenz 27379",
                                      "Marie Lowe 52158"};
static_assert(Kept(kTied[0]) == Kept(kTied[1]) &&
              Kept(kTied[1]) == Kept(kTied[2]));

TEST(FingerprintTest, EveryBitOfTheHeadAndTheTailCounts) {
  EXPECT_NE(Kept("Maria Lopez"), Kept("Maria Lopes"));
  const std::string name = "Maria Lopez de Ayala";
  for (size_t at : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19}) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = name;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      EXPECT_NE(Kept(changed), Kept(name)) << "byte " << at << " bit " << bit;
    }
  }
  // Numbered names spread over the fingerprints as random ones would: of
  // 100,000 about 99,700 differ.
  std::set<uint32_t> seen;
  for (int k = 0; k < 100'000; ++k) {
    seen.insert(Kept("Kalina " + std::to_string(1'000'000 + k)));
  }
  EXPECT_GT(seen.size(), 99'400u);
}

SenderList ListOf(const std::vector<std::string_view>& names) {
  SenderList senders;
  for (std::string_view name : names) senders.Append(name);
  return senders;
}

TEST(PeopleTest, TellsApartNamesWhoseFingerprintsTie) {
  for (std::string_view name : kTied) {
    ASSERT_EQ(std::hash<std::string_view>()(name) % 256,
              std::hash<std::string_view>()(kTied[0]) % 256);
  }
  const SenderList senders = ListOf({kTied[0], kTied[1], kTied[2]});
  const std::vector<NameRef> refs(senders.begin(), senders.end());
  EXPECT_FALSE(senders.SameName(refs[0], refs[1]));
  EXPECT_FALSE(senders.SameName(refs[1], refs[2]));
  MemoryBudget budget(0);
  const People people(senders, budget);
  ASSERT_EQ(people.size(), 3);
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(kTied[k]);
    EXPECT_EQ(people.At(k), k);
    EXPECT_EQ(people.Find(kTied[k]), k);
    EXPECT_EQ(people.Name(k), kTied[k]);
  }
}

TEST(PeopleTest, ANameOnSeveralLinesIsOnePerson) {
  const SenderList senders =
      ListOf({"Anna", "Bert", "Anna", "anna", "Bert", "Anna"});
  MemoryBudget budget(0);
  const People people(senders, budget);
  ASSERT_EQ(people.size(), 3);
  const std::vector<std::vector<int32_t>> positions = {{0, 2, 5}, {1, 4}, {3}};
  for (int32_t person = 0; person < 3; ++person) {
    SCOPED_TRACE(person);
    EXPECT_EQ(people.Count(person), positions[person].size());
    EXPECT_EQ(std::vector<int32_t>(people.Positions(person).begin(),
                                   people.Positions(person).end()),
              positions[person]);
    for (int32_t at : positions[person]) EXPECT_EQ(people.At(at), person);
  }
  EXPECT_EQ(people.Name(2), "anna");
  EXPECT_EQ(people.Find("Bert"), 1);
  EXPECT_EQ(people.Find("Ber"), std::nullopt);
  EXPECT_EQ(people.Find(""), std::nullopt);
}

// People's tables count against the memory limit, and are given back.
TEST(PeopleTest, ChargesItsTablesToTheBudget) {
  const SenderList senders = ListOf({"Anna", "Bert", "Anna", "Cora"});
  FaultEnv small_memory;
  small_memory.LimitMemory(1000);
  ScopedEnv scoped(small_memory);
  MemoryBudget short_budget(900);
  EXPECT_THROW(People(senders, short_budget), std::bad_alloc);
  MemoryBudget budget(0);
  { const People people(senders, budget); }
  const Charged all(budget, 1000);  // all of it is left again
  EXPECT_THROW(Charged(budget, 1), std::bad_alloc);
}

// The three names drawn, plainly and with options: each is a person of
// their own, so every draw finds a pairing.
TEST(PeopleTest, NamesWhoseFingerprintsTieAreDrawnAsThreePeople) {
  TempDir dir;
  WriteFileBytes(dir / "tied.txt", std::string(kTied[0]) + '\n' +
                                       std::string(kTied[1]) + '\n' +
                                       std::string(kTied[2]) + '\n');
  for (const char* option : {"--seed=1", "--no-mutual", "--avoid=/dev/null"}) {
    SCOPED_TRACE(option);
    std::ostringstream out, err;
    EXPECT_EQ(RunDrawCli({option, "-s1", dir / "tied.txt"}, out, err), 0)
        << err.str();
    EXPECT_EQ(err.str(), "");
  }
}

}  // namespace
}  // namespace frostle
