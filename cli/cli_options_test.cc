// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#endif

namespace frostle {
namespace {

using Args = std::vector<std::string>;

// Each form of an option must give the same result: value apart, after '=', joined to the letter,
// after the operand, or with the name shortened. "--" lets a file name begin with a dash, and a
// lone "-" counts as an operand.
TEST(ParseArgsTest, TakesEachOptionInItsStandardForms) {
  // The four words are the 32 hex digits of the cases below, eight at a time from the left. The
  // last case writes the digits in capitals and must give the same seed.
  const Seed long_seed =
      Seed::Long({0x0123abcd, 0x4567ef01, 0x89abcdef, 0xfedcba98});
  const struct {
    Args args;
    Seed seed;
    std::string names_path;
  } cases[] = {
      {{"--seed", "7", "a.txt"}, Seed::Number(7), "a.txt"},
      {{"--seed=7", "a.txt"}, Seed::Number(7), "a.txt"},
      {{"-s", "7", "a.txt"}, Seed::Number(7), "a.txt"},
      {{"-s7", "a.txt"}, Seed::Number(7), "a.txt"},
      {{"a.txt", "--seed", "4294967295"}, Seed::Number(4294967295u), "a.txt"},
      {{"--see=0", "a.txt"}, Seed::Number(0), "a.txt"},
      {{"-s", "1", "--", "-a.txt"}, Seed::Number(1), "-a.txt"},
      {{"-s", "1", "-"}, Seed::Number(1), "-"},
      {{"--seed", "0123abcd4567ef0189abcdeffedcba98", "a.txt"},
       long_seed,
       "a.txt"},
      {{"-s0123ABCD4567EF0189ABCDEFFEDCBA98", "a.txt"}, long_seed, "a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedArgs parsed = ParseArgs(c.args);
    // ASSERT and not EXPECT: the lines below read the optional, which is empty after an error.
    ASSERT_TRUE(parsed.options) << parsed.error;
    ASSERT_TRUE(parsed.options->seed);
    // Compared as text first because a failure then prints both seeds; the bare == below would
    // only report false.
    EXPECT_EQ(parsed.options->seed->ToString(), c.seed.ToString());
    EXPECT_TRUE(*parsed.options->seed == c.seed);
    EXPECT_EQ(parsed.options->names_path, c.names_path);
  }
  // The operand n stands in the middle, so the options after it are read only if parsing goes on
  // past an operand. --avoid and --households come twice, to show that their files are kept in
  // order.
  const ParsedArgs all =
      ParseArgs({"--show-seed", "--slips=out", "--avoid", "a", "--avoid=b",
                 "--no-mutual", "--households=h", "--no-clobber", "--update",
                 "u", "n", "--households", "i", "--check"});
  ASSERT_TRUE(all.options) << all.error;
  EXPECT_EQ(all.options->households_files, (Args{"h", "i"}));
  EXPECT_TRUE(all.options->check);
  EXPECT_FALSE(ParseArgs({"n"}).options->check);
  // --show-seed must not set a seed itself; the seed stays empty unless -s or --seed is given.
  EXPECT_FALSE(all.options->seed);
  EXPECT_TRUE(all.options->show_seed);
  EXPECT_EQ(all.options->slips_folder, "out");
  EXPECT_EQ(all.options->avoid_files, (Args{"a", "b"}));
  EXPECT_TRUE(all.options->no_mutual);
  EXPECT_TRUE(all.options->no_clobber);
  EXPECT_EQ(all.options->update_path, "u");
  EXPECT_EQ(ParseArgs({"--update=u", "n"}).options->update_path, "u");
  EXPECT_FALSE(ParseArgs({"n"}).options->update_path);
  EXPECT_FALSE(all.options->output_path);
  // The euro sign is three bytes of UTF-8, each above 0x7f, and must not be taken for control
  // characters.
  const ParsedArgs print = ParseArgs(
      {"--print", "s.pdf", "--paper=letter", "--note=20 \u20ac", "n"});
  ASSERT_TRUE(print.options) << print.error;
  EXPECT_EQ(print.options->print_path, "s.pdf");
  EXPECT_EQ(print.options->paper, "letter");
  EXPECT_EQ(print.options->note, "20 \u20ac");
  EXPECT_FALSE(all.options->print_path);
  EXPECT_EQ(all.options->note, "");
  for (const Args& args :
       {Args{"-o", "r.tsv", "n"}, Args{"-or.tsv", "n"},
        Args{"--output", "r.tsv", "n"}, Args{"n", "--output=r.tsv"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ParsedArgs parsed = ParseArgs(args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    // An empty optional compares unequal to the text, so a lost -o fails here without being read.
    EXPECT_EQ(parsed.options->output_path, "r.tsv");
    EXPECT_EQ(parsed.options->names_path, "n");
  }
}

// Messages are compared whole, so a change of wording in ParseArgs or OptionError must be made
// here too. The seeds lie just outside what is allowed: 4294967296 is one more than 32 bits hold,
// and the hex strings have 31 and 33 digits. In "--seed -1" the -1 is taken as the value, dash and
// all, and then refused as a seed.
TEST(ParseArgsTest, SaysWhatIsWrongAsTheStandardToolsDo) {
  const struct {
    Args args;
    std::string error;
  } cases[] = {
      {{}, "missing NAMES_FILE"},
      {{"--seed", "1"}, "missing NAMES_FILE"},
      {{"a", "b"}, "extra operand 'b'"},
      {{"--bogus", "a"}, "unrecognized option '--bogus'"},
      {{"--no", "a"}, "unrecognized option '--no'"},
      {{"-x", "a"}, "invalid option -- 'x'"},
      {{"a", "--seed"}, "option '--seed' requires an argument"},
      {{"a", "-s"}, "option requires an argument -- 's'"},
      {{"--no-mutual=yes", "a"},
       "option '--no-mutual' doesn't allow an argument"},
      {{"--seed", "-1", "a"},
       "invalid seed '-1': give a number from 0 to 4294967295 or 32 hex "
       "digits"},
      {{"--seed=4294967296", "a"},
       "invalid seed '4294967296': give a number from 0 to 4294967295 or 32 "
       "hex digits"},
      {{"--seed", "1x", "a"},
       "invalid seed '1x': give a number from 0 to 4294967295 or 32 hex "
       "digits"},
      {{"-s", "0123abcd4567ef0189abcdeffedcba9", "a"},
       "invalid seed '0123abcd4567ef0189abcdeffedcba9': give a number from 0 "
       "to 4294967295 or 32 hex digits"},
      {{"--seed=0123abcd4567ef0189abcdeffedcba98f", "a"},
       "invalid seed '0123abcd4567ef0189abcdeffedcba98f': give a number from "
       "0 to 4294967295 or 32 hex digits"},
      {{"--seed=", "a"}, "the value of '--seed' is empty"},
      {{"--slips=", "a"}, "the value of '--slips' is empty"},
      {{"a", "--avoid", ""}, "the value of '--avoid' is empty"},
      {{"--households=", "a"}, "the value of '--households' is empty"},
      {{"a", "--households"}, "option '--households' requires an argument"},
      {{"--check=yes", "a"}, "option '--check' doesn't allow an argument"},
      {{"-s", "", "a"}, "the value of '-s' is empty"},
      {{"--update=", "a"}, "the value of '--update' is empty"},
      {{"a", "--update"}, "option '--update' requires an argument"},
      {{"--paper=a4", "a"},
       "option '--paper' needs '--print' or '--attach-slip'"},
      {{"--note=20 EUR", "a"},
       "option '--note' needs '--slips', '--print' or '--mail'"},
      {{"--slips=s", "--note=20\nEUR", "a"},
       "invalid note \"20\\nEUR\": give one line, without control "
       "characters"},
      {{"--slips=s", "--note=\033[2J", "a"},
       "invalid note \"\\033[2J\": give one line, without control "
       "characters"},
  };
  for (const auto& c : cases) {
    const ParsedArgs parsed = ParseArgs(c.args);
    // An error must also leave options empty, so that a caller who tests options cannot go on with
    // half a parse.
    EXPECT_FALSE(parsed.options) << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.args);
  }
}

TEST(ParseArgsTest, FindsHelpAndVersionAnywhere) {
  // The last of these has two operands, which would be an error without -h: help has to return
  // before they are counted.
  for (const Args& args : {Args{"-h"}, Args{"a.txt", "--help"},
                           Args{"--seed=1", "-h", "a", "b"}}) {
    const ParsedArgs parsed = ParseArgs(args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->action, CliOptions::Action::kHelp);
  }
  EXPECT_EQ(ParseArgs({"--version"}).options->action,
            CliOptions::Action::kVersion);
  // The first of the two wins, whatever follows it.
  EXPECT_EQ(ParseArgs({"--version", "--help"}).options->action,
            CliOptions::Action::kVersion);
  EXPECT_EQ(ParseArgs({"--help", "--version"}).options->action,
            CliOptions::Action::kHelp);
  // --bogus is never reached, so it cannot turn the request for help into an error.
  EXPECT_EQ(ParseArgs({"--help", "--bogus"}).options->action,
            CliOptions::Action::kHelp);
}

// An operand beside --party is refused whether it comes before or after, since getopt_long moves
// operands to the end before they are counted.
TEST(ParseArgsTest, PartyNamesTheNamesFile) {
  const struct {
    Args args;
    std::string names_path, error;
  } cases[] = {
      {{"--party", "p.txt"}, "p.txt", ""},
      {{"--no-mutual", "--party=p.txt", "--avoid", "a"}, "p.txt", ""},
      {{"--party", "p.txt", "n.txt"}, "", "extra operand 'n.txt'"},
      {{"n.txt", "--party", "p.txt"}, "", "extra operand 'n.txt'"},
      {{"--party"}, "", "option '--party' requires an argument"},
      {{"--party="}, "", "the value of '--party' is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedArgs parsed = ParseArgs(c.args);
    EXPECT_EQ(parsed.error, c.error);
    // Rows with an error have no options to look at, so their names_path is left empty and not
    // compared.
    if (!c.error.empty()) continue;
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->party);
    EXPECT_EQ(parsed.options->names_path, c.names_path);
  }
  EXPECT_FALSE(ParseArgs({"n.txt"}).options->party);
}

#if FROSTLE_HAVE_PRINT
// A paper in any case; not one that none is known by.
TEST(ParseArgsTest, TakesThePapersThatPrintingKnows) {
  // The name is matched in any case but kept as typed: "LETTER" stays "LETTER" in the options.
  for (const char* paper : {"a4", "Letter", "LETTER"}) {
    const ParsedArgs parsed =
        ParseArgs({"--print=s.pdf", "--paper", paper, "a"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->paper, paper);
  }
  // A known name with something after it must not match: a4x is not a4.
  EXPECT_EQ(ParseArgs({"--print=s.pdf", "--paper=a4x", "a"}).error,
            "invalid paper 'a4x': give " + std::string(kPaperNames));
}
#endif

TEST(CliHelpTest, FitsOneScreenAndShowsEveryOption) {
  // Counts line ends, which is the number of lines because the text ends with one.
  EXPECT_LE(std::count(kCliHelp.begin(), kCliHelp.end(), '\n'), 32);
  // "-s," and "-h," are searched for with their commas, because a bare "-s" would already be found
  // inside "--seed" and "-h" inside "--help".
  for (const char* option :
       {"--seed",       "-s,",         "--show-seed",   "--slips",
        "--print",      "--paper",     "--note",        "--avoid",
        "--households", "--no-mutual", "--no-clobber",  "--update",
        "--check",      "--party",     "--help",        "-h,",
        "--version",    "--mail",      "--from",        "--smtp",
        "--smtp-user",  "--sendmail",  "--attach-slip", "--mail-test",
        "Example:"}) {
    EXPECT_NE(kCliHelp.find(option), std::string_view::npos) << option;
  }
  // Goes from one line end to the next. kCliHelp must end in a newline, so that find succeeds for
  // the last line too. The limit counts the characters before the newline, and a failure prints
  // the line that is too long.
  for (size_t line = 0, end; line < kCliHelp.size(); line = end + 1) {
    end = kCliHelp.find('\n', line);
    EXPECT_LE(end - line, 79u) << kCliHelp.substr(line, end - line);
  }
}

}  // namespace
}  // namespace frostle
