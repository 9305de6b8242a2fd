// SPDX-License-Identifier: MIT
#include "draw/random_source.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "draw/io_error.h"
#include "testing/fault_env.h"

namespace frostle {

// Seeds in test messages as they are written.
void PrintTo(const Seed& seed, std::ostream* out) { *out << seed.ToString(); }

namespace {

// The C++ standard fixes the 10000th output of a default-seeded std::mt19937, whose seed is 5489,
// as 4123659995. The comparison with std::mt19937 then checks the alias's parameters at both ends
// of the seed range; 2000 outputs take it through the 624-word state more than three times.
TEST(RandomSourceTest, IsTheReferenceMersenneTwister) {
  SeedRandomSource(5489);
  RandomSource().discard(9999);
  EXPECT_EQ(RandomSource()(), 4123659995u);
  for (uint32_t seed : {0u, 1u, 4294967295u}) {
    SeedRandomSource(seed);
    std::mt19937 reference(seed);
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(RandomSource()(), reference()) << seed << " output " << i;
    }
  }
}

// Seed 1 gives 1791095845 first: times 5 and shifted right by 32 that is 2, where modulo 5 would
// give 0. The list of expected values therefore fails if the scaling is changed, and with it every
// draw from a known seed.
TEST(RandomBelowTest, ScalesEachOutputByMultiplyingNotByModulo) {
  SeedRandomSource(1);
  std::vector<int32_t> drawn;
  for (int i = 0; i < 5; ++i) drawn.push_back(RandomBelow(5));
  EXPECT_EQ(drawn, (std::vector<int32_t>{2, 4, 3, 4, 0}));

  SeedRandomSource(1);
  std::mt19937 reference(1);
  // The reference advances once for each n, so the two stay in step only if RandomBelow takes
  // exactly one output, even for n = 1, where the result is 0 whatever the output. The last n is
  // the largest int32_t; its product with a 32-bit output still fits in 64 bits.
  for (int32_t n : {1, 2, 7, 1000, 2147483647}) {
    const uint64_t y = reference();
    EXPECT_EQ(RandomBelow(n), static_cast<int32_t>((y * n) >> 32)) << n;
  }
}

TEST(SeedFromClockTest, SeedsWithTheWallClockInWholeSeconds) {
  // The second may change while SeedFromClock runs, so the clock is read on both sides of it and a
  // match with either reading passes.
  const std::time_t before = std::time(nullptr);
  SeedFromClock();
  const std::time_t after = std::time(nullptr);
  const uint32_t first = RandomSource()();
  EXPECT_TRUE(first == std::mt19937(static_cast<uint32_t>(before))() ||
              first == std::mt19937(static_cast<uint32_t>(after))());
}

TEST(SeedTest, ParsesANumberOrExactly32HexDigits) {
  const struct {
    std::string text;
    std::optional<Seed> seed;
  } cases[] = {
      {"0", Seed::Number(0)},
      {"42", Seed::Number(42)},
      {"007", Seed::Number(7)},
      {"4294967295", Seed::Number(4294967295u)},
      {"0123456789abcdef0123456789ABCDEF",
       Seed::Long({0x01234567, 0x89abcdef, 0x01234567, 0x89abcdef})},
      {"ffffffffffffffffffffffffffffffff",
       Seed::Long({0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff})},
      // 32 digits make a long seed even when they could be a number.
      {"00000000000000000000000000000001", Seed::Long({0, 0, 0, 1})},
      {"", std::nullopt},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1x", std::nullopt},
      {"0x10", std::nullopt},
      {"abc", std::nullopt},
      {"0123456789abcdef0123456789abcde", std::nullopt},    // 31
      {"0123456789abcdef0123456789abcdef0", std::nullopt},  // 33
      {"0123456789abcdef0123456789abcdeg", std::nullopt},
      {"0123456789abcdef 123456789abcdef", std::nullopt},
      {"-123456789abcdef0123456789abcdef", std::nullopt},
  };
  for (const auto& c : cases) {
    // The quotes make the empty text and the leading or trailing spaces visible in a failure
    // message.
    SCOPED_TRACE("\"" + c.text + "\"");
    const std::optional<Seed> seed = Seed::Parse(c.text);
    // This has to be an ASSERT: if only one side had a value, going on would dereference an empty
    // optional below.
    ASSERT_EQ(seed.has_value(), c.seed.has_value());
    if (seed) {
      EXPECT_EQ(*seed, *c.seed);
    }
  }
  // Both hold the words 1, 0, 0, 0, so only the kind tells them apart. Equality has to include it,
  // as the two seed the generator differently.
  EXPECT_FALSE(Seed::Number(1) == Seed::Long({1, 0, 0, 0}));
}

// The word 0xA has to come out as 0000000a: without the padding the text would be shorter than 32
// digits, and Parse would no longer take it for a long seed.
TEST(SeedTest, WritesWhatItReadsBackInDecimalOrLowercaseHex) {
  const struct {
    Seed seed;
    std::string text;
  } cases[] = {
      {Seed::Number(0), "0"},
      {Seed::Number(4294967295u), "4294967295"},
      {Seed::Long({0, 0, 0, 1}), "00000000000000000000000000000001"},
      {Seed::Long({0xCAFEF00D, 0xDEADBEEF, 0x12345678, 0xA}),
       "cafef00ddeadbeef123456780000000a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.seed.ToString(), c.text);
    EXPECT_EQ(Seed::Parse(c.text), c.seed) << c.text;
  }
  // Upper case is read but not kept, so the text of a long seed comes back the same only if it was
  // lowercase.
  EXPECT_EQ(Seed::Parse("CAFEF00DDEADBEEF123456780000000A")->ToString(),
            "cafef00ddeadbeef123456780000000a");
}

// A number must reach the generator as a plain seed(n), not through std::seed_seq, which would
// give another stream for the same number.
TEST(SeedTest, ANumberSeedsTheReferenceMersenneTwisterAsBefore) {
  for (uint32_t n : {0u, 1u, 5489u, 4294967295u}) {
    SeedRandomSource(Seed::Number(n));
    std::mt19937 reference(n);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(RandomSource()(), reference()) << n << " output " << i;
    }
  }
}

// The state of generator: its 624 words and where it is in them.
std::string StateOf(const Mt19937& generator) {
  std::ostringstream state;
  // Writing a generator out does not advance it, so states can be compared in the middle of a
  // stream.
  state << generator;
  return state.str();
}

TEST(SeedTest, ALongSeedFillsTheStateThroughSeedSeqWithAllItsWords) {
  const std::array<uint32_t, 4> base = {0x01234567, 0x89abcdef, 0xfedcba98,
                                        0x76543210};
  SeedRandomSource(Seed::Long(base));
  std::seed_seq sequence(base.begin(), base.end());
  std::mt19937 reference(sequence);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(RandomSource()(), reference()) << "output " << i;
  }
  // Each word changes the stream: a change to any one of them draws anew.
  std::vector<std::vector<uint32_t>> streams;
  // Round -1 records the stream of the unchanged base; rounds 0 to 3 each flip the lowest bit of
  // one word.
  for (int changed = -1; changed < 4; ++changed) {
    std::array<uint32_t, 4> words = base;
    if (changed >= 0) words[changed] ^= 1;
    SeedRandomSource(Seed::Long(words));
    // The reference holds only until the next emplace_back, which may move the streams, so it is
    // taken anew in each round.
    std::vector<uint32_t>& stream = streams.emplace_back();
    for (int i = 0; i < 4; ++i) stream.push_back(RandomSource()());
    // The bound leaves out the last stream, which is the one just made; in the first round there
    // is nothing to compare. Over the five rounds each pair of streams is compared once.
    for (size_t other = 0; other + 1 < streams.size(); ++other) {
      EXPECT_NE(streams[other], stream) << "word " << changed;
    }
  }
  // No number makes the state of a long seed: the only one that could,
  // since seed(n) puts n first, is its first word.
  for (const std::array<uint32_t, 4>& words :
       {base, std::array<uint32_t, 4>{0, 0, 0, 1},
        std::array<uint32_t, 4>{0, 0, 0, 0}}) {
    SeedRandomSource(Seed::Long(words));
    std::istringstream state(StateOf(RandomSource()));
    uint32_t first = 0;
    state >> first;
    EXPECT_NE(StateOf(RandomSource()), StateOf(Mt19937(first)))
        << Seed::Long(words).ToString();
  }
}

TEST(SystemSeedTest, GivesADifferentLongSeedEachTime) {
  const Seed first = SystemSeed();
  const Seed second = SystemSeed();
  EXPECT_TRUE(first.is_long());
  EXPECT_TRUE(second.is_long());
  // Two random 128-bit seeds are equal with a chance of 1 in 2^128, so this does not fail by luck.
  EXPECT_NE(first, second);
}

TEST(SystemSeedTest, ReadsAll16BytesThroughInterruptionsAndShortReads) {
  using Op = FaultEnv::Op;
  const struct {
    const char* what;
    std::vector<FaultEnv::Fault> faults;
    // The sizes show that bytes already read are kept: two reads cut to 3 bytes make the requests
    // 16, 13 and 10, while an interrupted call is repeated with the full 16.
    std::vector<size_t> asked;  // bytes asked of each call
    int error;                  // of the IoError thrown, or 0
  } cases[] = {
      {"whole", {}, {16}, 0},
      {"interrupted twice",
       {FaultEnv::Fail(Op::kGetRandom, "", EINTR, 1, 2)},
       {16, 16, 16},
       0},
      {"short twice",
       {FaultEnv::Shorten(Op::kGetRandom, "", 3, 1, 2)},
       {16, 13, 10},
       0},
      {"failing", {FaultEnv::Fail(Op::kGetRandom, "", ENOSYS)}, {16}, ENOSYS},
      {"failing after a short read",
       {FaultEnv::Shorten(Op::kGetRandom, "", 5),
        FaultEnv::Fail(Op::kGetRandom, "", EIO, 2)},
       {16, 11},
       EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultEnv env;
    for (const FaultEnv::Fault& fault : c.faults) env.Inject(fault);
    ScopedEnv scoped(env);
    // Stays 0 when nothing is thrown, so the comparison below also catches a failure that
    // SystemSeed swallowed.
    int error = 0;
    try {
      EXPECT_TRUE(SystemSeed().is_long());
    } catch (const IoError& failure) {
      error = failure.error_number();
      EXPECT_EQ(failure.path(), "the random source");
    }
    EXPECT_EQ(error, c.error);
    std::vector<size_t> asked;
    for (const auto& call : env.CallsOf(Op::kGetRandom)) {
      asked.push_back(call.size);
    }
    EXPECT_EQ(asked, c.asked);
  }
}

// Rebuilds the search stream by hand from the seed's words and the tag, then checks that making it
// left RandomSource's state untouched.
TEST(SearchRandomTest, IsAStreamOfItsOwnThatTakesNothingFromTheDraws) {
  for (const Seed& seed :
       {Seed::Number(1), Seed::Number(4294967295u), Seed::Long({1, 0, 0, 0}),
        Seed::Long({0xcafef00d, 2, 3, 4})}) {
    SCOPED_TRACE(seed.ToString());
    std::vector<uint32_t> words(seed.words().begin(), seed.words().end());
    // The tag is written out instead of using kSearchStreamTag, so changing the constant, and with
    // it each search stream, fails here.
    words.push_back(0x73656172);
    std::seed_seq sequence(words.begin(), words.end());
    std::mt19937 reference(sequence);
    SeedRandomSource(seed);
    // A copy, taken after seeding and before SearchRandom runs, to compare the state with.
    const Mt19937 draws = RandomSource();
    Mt19937 search = SearchRandom(seed);
    // RandomSource goes on as if no search had been seeded.
    EXPECT_EQ(StateOf(RandomSource()), StateOf(draws));
    std::vector<uint32_t> drawn, searched;
    for (int i = 0; i < 100; ++i) {
      // Drawing from both in turn would show up any state they shared, as the search would then
      // leave its reference.
      searched.push_back(search());
      ASSERT_EQ(searched.back(), reference()) << "output " << i;
      drawn.push_back(RandomSource()());
    }
    EXPECT_NE(drawn, searched);
  }
  // Both seeds start with the word 1, but seed_seq gets {1, tag} for the number and {1, 0, 0, 0,
  // tag} for the long seed, so the searches differ too.
  EXPECT_NE(StateOf(SearchRandom(Seed::Number(1))),
            StateOf(SearchRandom(Seed::Long({1, 0, 0, 0}))));
}

}  // namespace
}  // namespace frostle
