// SPDX-License-Identifier: MIT
#include "draw/draw_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "draw/random_source.h"

namespace frostle {
namespace {

using Names = std::vector<std::string>;

struct Draw {
  int32_t passes;
  Names receivers;
};

// Draws names, given in file order, with the current RandomSource.
Draw DrawNames(const Names& names) {
  SenderList senders;
  ReceiverList receivers;
  for (const std::string& name : names) receivers.Append(senders.Append(name));
  Draw draw{DrawPairs(senders, receivers), {}};
  for (int32_t i = 0; i < receivers.size(); ++i) {
    draw.receivers.emplace_back(senders.Name(receivers[i]));
  }
  return draw;
}

struct SeededCase {
  const char* what;
  uint32_t seed;
  // Draws made one after another in the same run.
  std::vector<Names> files;
  std::vector<Draw> expected;
};

std::ostream& operator<<(std::ostream& out, const SeededCase& c) {
  return out << c.what;
}

class SeededDrawTest : public ::testing::TestWithParam<SeededCase> {};

TEST_P(SeededDrawTest, ReproducesTheKnownDraws) {
  const SeededCase& c = GetParam();
  SeedRandomSource(c.seed);
  for (size_t i = 0; i < c.files.size(); ++i) {
    SCOPED_TRACE(i);
    const Draw draw = DrawNames(c.files[i]);
    EXPECT_EQ(draw.passes, c.expected[i].passes);
    if (draw.passes < MaxDrawAttempts) {
      EXPECT_EQ(draw.receivers, c.expected[i].receivers);
    }
  }
}

const Names kFive = {"A", "B", "C", "D", "E"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SeededDrawTest,
    ::testing::Values(
        SeededCase{
            "seed1_two_draws_of_five",
            1,
            {kFive, kFive},
            {{9, {"E", "C", "B", "A", "D"}}, {6, {"E", "C", "D", "A", "B"}}}},
        SeededCase{"seed6_pass_one_valid_but_never_accepted",
                   6,
                   {kFive},
                   {{8, {"C", "E", "D", "B", "A"}}}},
        SeededCase{"seed1_two_names", 1, {{"A", "B"}}, {{2, {"B", "A"}}}},
        SeededCase{"seed1_failure_then_success",
                   1,
                   {{"A", "A", "B"}, kFive},
                   {{50, {}}, {3, {"E", "A", "D", "B", "C"}}}}),
    [](const auto& info) { return std::string(info.param.what); });

// n names, "N0" to "N<n-1>", or all the same when same.
Names Numbered(int n, bool same = false) {
  Names names;
  for (int k = 0; k < n; ++k)
    names.push_back(same ? "N" : "N" + std::to_string(k));
  return names;
}

// The draw as it is stated, one number and one exchange at a time: what
// the passes that draw their numbers ahead must equal.
Draw DrawOneAtATime(const Names& names) {
  const int32_t n = static_cast<int32_t>(names.size());
  Names receivers = names;
  for (int32_t pass = 1;; ++pass) {
    for (int32_t i = 0; i < n; ++i) {
      std::swap(receivers[i], receivers[RandomBelow(n)]);
    }
    bool matched = false;
    for (int32_t i = 0; i < n; ++i) matched |= receivers[i] == names[i];
    if (pass == MaxDrawAttempts || (pass >= MinDrawAttempts && !matched)) {
      return {pass, receivers};
    }
  }
}

// Around the 64 positions that a pass draws ahead, and across them, a pass
// draws n numbers, no more and no fewer, and makes the same exchanges as
// one drawn a number at a time.
TEST(DrawPairsTest, APassDrawsItsNNumbersAsOneAtATimeWould) {
  for (int n : {2, 3, 5, 63, 64, 65, 127, 128, 129, 1000}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::to_string(n) + " names, seed " + std::to_string(seed));
      SeedRandomSource(seed);
      const Draw draw = DrawNames(Numbered(n));
      const uint32_t next = RandomSource()();
      SeedRandomSource(seed);
      const Draw expected = DrawOneAtATime(Numbered(n));
      EXPECT_EQ(draw.passes, expected.passes);
      EXPECT_EQ(draw.receivers, expected.receivers);
      EXPECT_EQ(next, RandomSource()()) << "another count of numbers drawn";
    }
  }
}

// A rule whose companions tell where each receiver stood: the passes
// exchange them as they would exchange the receivers. It allows every
// arrangement, or none.
class Followed : public PairRule {
 public:
  Followed(int n, bool allows) : companions_(n), allows_(allows) {
    for (int k = 0; k < n; ++k) companions_[k] = k;
  }
  int32_t* Companions() override { return companions_.data(); }
  bool Allows(const SenderList&, const ReceiverList&) const override {
    return allows_;
  }
  const std::vector<int32_t>& companions() const { return companions_; }

 private:
  std::vector<int32_t> companions_;
  bool allows_;
};

// Drawn or not, the receivers end as the companions tell.
TEST(DrawPairsTest, ReceiversEndAsTheCompanionsTell) {
  for (bool allows : {true, false}) {
    SCOPED_TRACE(allows);
    const Names names = Numbered(100);
    SenderList senders;
    ReceiverList receivers;
    for (const std::string& name : names) {
      receivers.Append(senders.Append(name));
    }
    Followed rule(100, allows);
    SeedRandomSource(5);
    EXPECT_EQ(DrawPairs(senders, receivers, &rule) < MaxDrawAttempts, allows);
    for (int k = 0; k < 100; ++k) {
      EXPECT_EQ(senders.Name(receivers[k]), names[rule.companions()[k]]);
    }
  }
}

TEST(DrawPairsTest, PassesExchangeTheCompanionsWithTheReceivers) {
  for (int n : {63, 64, 65, 200}) {
    SCOPED_TRACE(n);
    const Names names = Numbered(n);
    SenderList senders;
    ReceiverList receivers;
    for (const std::string& name : names) {
      receivers.Append(senders.Append(name));
    }
    Followed rule(n, true);
    SeedRandomSource(9);
    ASSERT_LT(DrawPairs(senders, receivers, &rule), MaxDrawAttempts);
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(senders.Name(receivers[k]), names[rule.companions()[k]]);
    }
    const uint32_t next = RandomSource()();
    SeedRandomSource(9);
    DrawOneAtATime(names);
    EXPECT_EQ(next, RandomSource()()) << "another count of numbers drawn";
  }
}

TEST(DrawPairsTest, AFailedDrawRunsFiftyPassesOfNNumbers) {
  for (const Names& names :
       {Names{"A", "A"}, Names{"x", "x", "x", "x"}, Names{"A", "A", "B"},
        Numbered(63, true), Numbered(64, true), Numbered(65, true)}) {
    SeedRandomSource(7);
    std::mt19937 expected(7);
    expected.discard(50 * names.size());
    EXPECT_EQ(DrawNames(names).passes, MaxDrawAttempts);
    EXPECT_EQ(RandomSource()(), expected()) << names.size() << " names";
  }
}

TEST(DrawPairsTest, ComparesNamesByteForByte) {
  SeedRandomSource(3);
  for (int run = 0; run < 20; ++run) {
    const Draw draw = DrawNames({"Anna", "anna", "An na"});
    ASSERT_LT(draw.passes, MaxDrawAttempts);
    EXPECT_NE(draw.receivers[0], "Anna");
    EXPECT_NE(draw.receivers[1], "anna");
    EXPECT_NE(draw.receivers[2], "An na");
  }
}

TEST(DrawPairsTest, RepeatedNamesCountAsOnePerson) {
  SeedRandomSource(11);
  for (int run = 0; run < 50; ++run) {
    const Draw draw = DrawNames({"A", "A", "B", "C"});
    ASSERT_LT(draw.passes, MaxDrawAttempts);
    EXPECT_NE(draw.receivers[0], "A");
    EXPECT_NE(draw.receivers[1], "A");
    EXPECT_EQ(draw.receivers[2], "A");
    EXPECT_EQ(draw.receivers[3], "A");
  }
}

}  // namespace
}  // namespace frostle
