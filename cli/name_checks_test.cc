// SPDX-License-Identifier: MIT
#include "names/name_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "cli/draw_cli.h"
#include "names/look_alike.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;

// NAMES stands for the names file's path, AVOID for the avoid file's.
std::string Placed(std::string_view text, const TempDir& dir) {
  // The table of cases is built before any TempDir exists, so its arguments and messages carry
  // these words until a test knows the paths.
  return WithPaths(
      text, {{"NAMES", dir / "names.txt"}, {"AVOID", dir / "avoid.txt"}});
}

// One run of the command: names and avoid become files, args go between "-s1" and the path of the
// names file, and status and err must then match exactly. The last two fields have defaults, so a
// row that needs neither ends after err.
struct CheckCase {
  const char* what;
  std::string names;
  Args args;  // before the names file's path
  int status;
  std::string err;  // each line after "frostle-draw: "
  // Set where the names look alike only by Unicode's rules; such a case is skipped when
  // LooksAlikeByUnicode() says no.
  bool needs_unicode = false;
  // Empty means that no avoid file is written. As the fields are filled by position, a row that
  // sets it must also spell out needs_unicode.
  std::string avoid = "";
};

// Puts the program's name before each line and a newline after it. Messages with a line that lacks
// the prefix, such as the hint to try --help, are written out in the table instead.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += "frostle-draw: " + line + "\n";
  return text;
}

std::string Repeated(const std::string& name, const std::string& lines) {
  return "warning: " + name + " is on lines " + lines +
         ": gives and receives once for each line, never to " + name;
}

// The doubled backslash stands for a backslash and a t in the message: a tab in a name is printed
// escaped, never as the raw byte.
std::string NoTab(int line) {
  return "warning: \"Ann\\tBerg\" (line " + std::to_string(line) +
         ") holds a tab, so its lines of the results file have more than "
         "two columns";
}

std::string ManyRepeats() {
  std::string names;
  for (int k = 0; k < 12; ++k) names += "N" + std::to_string(k) + "\n";
  return names + names;
}

std::string ManyRepeatsSaid() {
  std::string err;
  for (int k = 0; k < 10; ++k) {
    err += Lines(
        {Repeated("\"N" + std::to_string(k) + "\"",
                  std::to_string(k + 1) + " and " + std::to_string(k + 13))});
  }
  // Twelve names repeat and ten get a line of their own, so two are left to count.
  return err + Lines({"warning: ... and 2 more names like these in \"NAMES\""});
}

// Matches the twelve avoid lines of the case cap_of_avoid_lines: the first ten are named one by
// one, the other two only counted.
std::string ManyAvoidLinesSaid() {
  std::string err;
  for (int line = 1; line <= 10; ++line) {
    err += Lines({"warning: \"AVOID\", line " + std::to_string(line) +
                  ": \"Zed\" is not in the names file; ignored"});
  }
  return err + Lines({"warning: ... and 2 more lines like these in \"AVOID\""});
}

// "abcd" in twelve mixes of capitals, one a line.
std::string Capitals(int k) {
  std::string name = "abcd";
  for (int bit = 0; bit < 4; ++bit) {
    // Bit 0 of k makes the first letter a capital, bit 1 the second and so on: k = 5, binary 101,
    // gives "AbCd". Four bits allow 16 spellings, so k must stay below 16 for the names to differ.
    if (k >> bit & 1) name[bit] -= 'a' - 'A';
  }
  return name;
}

// Each spelling is on one line only, so the names look alike without any being repeated, and a
// single warning is due.
std::string ManyCapitals() {
  std::string names;
  for (int k = 0; k < 12; ++k) names += Capitals(k) + "\n";
  return names;
}

// Here the cap falls inside one warning: ten spellings are listed with their lines, two are
// counted, and the total of people is still the full 12.
std::string ManyCapitalsSaid() {
  std::string err = "warning: ";
  for (int k = 0; k < 10; ++k) {
    err += (k > 0 ? ", \"" : "\"") + Capitals(k) + "\" (line " +
           std::to_string(k + 1) + ")";
  }
  return Lines({err + " and 2 more look alike; they are drawn as 12 people"});
}

std::string Header(const std::string& quoted, int line) {
  return "warning: " + quoted + " (line " + std::to_string(line) +
         ") looks like a column's header, not a name; it is drawn as a name";
}

// The separator is given as it is printed, so a tab comes in as a backslash and a t. The lines
// come ready joined, cap included.
std::string Columns(const std::string& lines, const std::string& separator,
                    int columns) {
  return "warning: lines " + lines + " all split at \"" + separator +
         "\" into " + std::to_string(columns) +
         " columns, as a spreadsheet's rows do; each line is drawn as one name";
}

// count lines "prefix0", "prefix1" ... with suffix, after first.
std::string Numbered(const std::string& first, const std::string& prefix,
                     int count, const std::string& suffix) {
  std::string names = first;
  for (int k = 0; k < count; ++k) {
    names += prefix + std::to_string(k) + suffix + "\n";
  }
  return names;
}

std::string TabsCappedSaid() {
  std::string err;
  for (int k = 0; k < 10; ++k) {
    err += Lines({"warning: \"T" + std::to_string(k) + "\\tx\" (line " +
                  std::to_string(k + 2) +
                  ") holds a tab, so its lines of the results file have more "
                  "than two columns"});
  }
  return err + Lines({"warning: ... and 1 more lines like these in \"NAMES\""});
}

// Exactly as many spellings as the list holds: nothing is left over, so the tenth is joined with
// "and" and no "more" follows. The count is a word here, where twelve is written in digits.
std::string TenCapitalsSaid() {
  std::string err = "warning: ";
  for (int k = 0; k < 10; ++k) {
    err += (k == 0   ? "\""
            : k == 9 ? " and \""
                     : ", \"") +
           Capitals(k) + "\" (line " + std::to_string(k + 1) + ")";
  }
  return Lines({err + " look alike; they are drawn as ten people"});
}

// The length is needed because the text is full of nuls: two bytes of mark and ten characters of
// two bytes make 22. The mark is a literal of its own, since the A after it would be read as
// another hex digit of \xFE. This must stay above kCases, which copies it while being built.
const std::string kUtf16Le(
    "\xFF\xFE"
    "A\0n\0n\0a\0\n\0B\0e\0r\0t\0\n\0",
    22);

// The text of err is compared whole, so the order of the warnings counts: a header comes before
// lines with "#", both come before columns, and repeated names come before look-alikes. Blank
// lines are not names but still count in line numbers, as no_break_space shows. Odd names end with
// status 0, a file that is not one of names with 4, and an empty option value with 2. An empty err
// demands that nothing be said.
const CheckCase kCases[] = {
    {"case",
     "Anna\nBert\nANNA\n",
     {},
     0,
     Lines({"warning: \"Anna\" (line 1) and \"ANNA\" (line 3) look alike; "
            "they are drawn as two people"})},
    {"no_break_space",
     "Anna\nBert\n\nAnna\xC2\xA0\n",
     {},
     0,
     Lines({"warning: \"Anna\" (line 1) and \"Anna\\u00a0\" (line 4) look "
            "alike; they are drawn as two people"}),
     true},
    {"zero_width_and_soft_hyphen",
     "An\xE2\x80\x8Bna\nBert\nAn\xC2\xADna\nAnna\n",
     {},
     0,
     Lines({"warning: \"An\\u200bna\" (line 1), \"An\\u00adna\" (line 3) and "
            "\"Anna\" (line 4) look alike; they are drawn as three people"}),
     true},
    {"normalisation",
     "Jos\xC3\xA9\nBert\nJose\xCC\x81\n",
     {},
     0,
     Lines({"warning: \"Jos\xC3\xA9\" (line 1) and \"Jose\xCC\x81\" (line 3) "
            "look alike; they are drawn as two people"}),
     true},
    {"control_at_the_ends",
     "Anna\x7F\nBert\n\xC2\x85"
     "Anna\nAnna\n",
     {},
     0,
     Lines({"warning: \"Anna\\177\" (line 1), \"\\xc2\\x85Anna\" (line 3) and "
            "\"Anna\" (line 4) look alike; they are drawn as three people"}),
     true},
    {"ascii_controls_and_spaces",
     "Anna Lee\x7F\nBert\nANNA  LEE\n",
     {},
     0,
     Lines({"warning: \"Anna Lee\\177\" (line 1) and \"ANNA  LEE\" (line 3) "
            "look alike; they are drawn as two people"})},
    {"not_alike", "Anna\nAnn\nAnna Lee\nAnnaLee\nA\x01nna\n", {}, 0, ""},
    {"not_utf8_as_it_is", "Ren\xE9\nREN\xC9\nBert\n", {}, 0, ""},
    {"repeated",
     "Anna\nBert\nCarl\nAnna\n",
     {},
     0,
     Lines({Repeated("\"Anna\"", "1 and 4")})},
    {"repeated_and_alike",
     "Anna\nBert\nanna\nCarl\nDora\nAnna\nEd\nFay\n",
     {},
     0,
     Lines({Repeated("\"Anna\"", "1 and 6"),
            "warning: \"Anna\" (lines 1 and 6) and \"anna\" (line 3) look "
            "alike; they are drawn as two people"})},
    {"crlf_across_reads",
     std::string(255, 'x') + "\r\nAnna\r\nBert\r\nAnna\r\n",
     {},
     0,
     Lines({Repeated("\"Anna\"", "2 and 4")})},
    {"tab", "Anna\nAnn\tBerg\nCarl\n", {}, 0, Lines({NoTab(2)})},
    {"escapes",
     "Ann\x1B[2J\nZo\xFF\"\\\nAnn\x1B[2J\nZo\xFF\"\\\nCarl\nDora\n",
     {},
     0,
     Lines({Repeated("\"Ann\\033[2J\"", "1 and 3"),
            Repeated("\"Zo\\xff\\\"\\\\\"", "2 and 4")})},
    {"cap", ManyRepeats(), {}, 0, ManyRepeatsSaid()},
    {"cap_of_spellings", ManyCapitals(), {}, 0, ManyCapitalsSaid()},
    {"cap_of_avoid_lines",
     "Anna\nBert\nCarl\n",
     {"--avoid", "AVOID"},
     0,
     ManyAvoidLinesSaid(),
     false,
     [] {
       // Zed is not among the names, so all twelve lines are ignored with a warning and the draw
       // still succeeds.
       std::string lines;
       for (int k = 0; k < 12; ++k) lines += "Zed\tAnna\n";
       return lines;
     }()},
    {"header", "Name\nAnna\nBert\n", {}, 0, Lines({Header("\"Name\"", 1)})},
    {"header_in_any_case_before_columns",
     "\n PARTICIPANT ; e-mail\nAnna;a\nBert;b\n",
     {},
     0,
     Lines({Header("\"PARTICIPANT ; e-mail\"", 2),
            Columns("2, 3 and 4", ";", 2)})},
    {"header_after_a_comment",
     "# Party\nperson,email\nAnna,a@x\nBert\n",
     {},
     0,
     Lines({Header("\"person,email\"", 2),
            "warning: line 1 begins with \"#\", yet is drawn as a name, not "
            "skipped"})},
    {"header_names_tab",
     "Names\tx\nAnna\nBert\n",
     {},
     0,
     Lines({Header("\"Names\\tx\"", 1),
            "warning: \"Names\\tx\" (line 1) holds a tab, so its lines of "
            "the results file have more than two columns"})},
    {"no_header", "Name Smith\nNamed\nAnna\n", {}, 0, ""},
    {"comment",
     "# Office party 2026\nAnna\nBert\n",
     {},
     0,
     Lines({"warning: line 1 begins with \"#\", yet is drawn as a name, not "
            "skipped"})},
    {"comments_capped",
     Numbered("Anna\n", "#", 12, "") + "Bert\n",
     {},
     0,
     Lines({"warning: lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 2 more begin "
            "with \"#\", yet are drawn as names, not skipped"})},
    {"columns_at_commas",
     "Anna,Smith,1\nBert,Jones,2\n",
     {},
     0,
     Lines({Columns("1 and 2", ",", 3)})},
    {"columns_at_tabs_without_each_tab",
     "Anna\tSmith\nBert\tJones\n\nCora\tLee\n",
     {},
     0,
     Lines({Columns("1, 2 and 4", "\\t", 2)})},
    {"columns_capped_comments_aside",
     Numbered("# list\n", "N", 12, ";x"),
     {},
     0,
     Lines({"warning: line 1 begins with \"#\", yet is drawn as a name, not "
            "skipped",
            Columns("2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 2 more", ";", 2)})},
    {"columns_uneven", "Anna,Smith\nBert\nCora,Lee\n", {}, 0, ""},
    {"columns_of_one_line",
     "# Party\nAnna,Bert\n",
     {},
     0,
     Lines({"warning: line 1 begins with \"#\", yet is drawn as a name, not "
            "skipped"})},
    {"tabs_capped",
     Numbered("Plain\n", "T", 11, "\tx"),
     {},
     0,
     TabsCappedSaid()},
    {"ten_look_alikes",
     [] {
       // Stops at ten to meet the cap exactly, where ManyCapitals goes past it.
       std::string names;
       for (int k = 0; k < 10; ++k) names += Capitals(k) + "\n";
       return names;
     }(),
     {},
     0,
     TenCapitalsSaid()},
    {"nul_near_the_start", std::string("N\0m\nBob\n", 8), {}, 0, ""},
    {"long_line",
     "Anna\n" + std::string(65537, 'x') + "\nBert\n",
     {},
     4,
     Lines({"\"NAMES\" is not a names file: line 2 is longer than 64 KiB"})},
    {"binary",
     std::string("\x7F"
                 "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                 20) +
         std::string(600, '\0'),
     {},
     4,
     Lines({"\"NAMES\" is not a names file but binary data"})},
    {"results_file",
     "Sender\tReceiver\nAnna\tBert\nBert\tAnna\n",
     {},
     4,
     Lines({"\"NAMES\" looks like a results file (its first line is "
            "\"Sender\\tReceiver\"); give the file of names"})},
    {"utf16le",
     kUtf16Le,
     {},
     4,
     Lines({"\"NAMES\" is UTF-16LE text; save it as UTF-8 and try again"})},
    {"utf16be",
     std::string("\xFE\xFF\0A\0n\0n\0a\0\n\0B\0e\0r\0t\0\n", 22),
     {},
     4,
     Lines({"\"NAMES\" is UTF-16BE text; save it as UTF-8 and try again"})},
    {"utf16_without_mark",
     kUtf16Le.substr(2),
     {},
     4,
     Lines({"\"NAMES\" is UTF-16 text; save it as UTF-8 and try again"})},
    {"utf32le",
     std::string("\xFF\xFE\0\0A\0\0\0\n\0\0\0B\0\0\0\n\0\0\0", 20),
     {},
     4,
     Lines({"\"NAMES\" is UTF-32LE text; save it as UTF-8 and try again"})},
    {"utf32be",
     std::string("\0\0\xFE\xFF\0\0\0A\0\0\0\n\0\0\0B\0\0\0\n", 20),
     {},
     4,
     Lines({"\"NAMES\" is UTF-32BE text; save it as UTF-8 and try again"})},
    {"empty_slips",
     "Anna\nBert\n",
     {"--slips="},
     2,
     "frostle-draw: the value of '--slips' is empty\n"
     "Try 'frostle-draw --help' for more information.\n"},
    {"empty_avoid",
     "Anna\nBert\n",
     {"--avoid", ""},
     2,
     "frostle-draw: the value of '--avoid' is empty\n"
     "Try 'frostle-draw --help' for more information.\n"},
    {"empty_seed",
     "Anna\nBert\n",
     {"-s", ""},
     2,
     "frostle-draw: the value of '-s' is empty\n"
     "Try 'frostle-draw --help' for more information.\n"},
};

// GoogleTest prints a parameter through this operator; without it a failure would show the bytes
// of the struct instead of the name of the case.
std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
  return out << c.what;
}

class NameChecksTest : public ::testing::TestWithParam<CheckCase> {};

// Each case with whole blocks, and with reads that give a few bytes only.
TEST_P(NameChecksTest, SaysWhatIsOddAboutTheNames) {
  const CheckCase& c = GetParam();
  if (c.needs_unicode && !LooksAlikeByUnicode()) {
    // Marks the case as skipped, so that a build without ICU does not report it as passed.
    GTEST_SKIP() << "built without ICU";
  }
  // Zero leaves reads as they are. The sizes cut the files at awkward places: in crlf_across_reads
  // 255 letters and the carriage return fill four reads of 64 bytes, so the newline comes alone at
  // the start of the fifth. The messages must be the same for every size.
  for (size_t block :
       {size_t{0}, size_t{1}, size_t{3}, size_t{64}, size_t{255}}) {
    SCOPED_TRACE("reads of at most " + std::to_string(block) + " bytes");
    // Made anew for each size, so no round finds the results file of the one before.
    TempDir dir;
    WriteFileBytes(dir / "names.txt", c.names);
    if (!c.avoid.empty()) WriteFileBytes(dir / "avoid.txt", c.avoid);
    FaultEnv short_reads;
    if (block > 0) {
      // Shortens from the first read on and without end, so later reads of the file, such as the
      // one for line numbers, are cut up as well.
      short_reads.Inject(FaultEnv::Shorten(FaultEnv::Op::kRead, "", block, 1,
                                           FaultEnv::kAlways));
    }
    // Comes after the files are written, so that only the run itself meets the short reads.
    ScopedEnv scoped(short_reads);
    Args args = {"-s1"};
    // Only arguments that hold AVOID or NAMES change; an empty one stays empty, as the cases of
    // empty values need.
    for (const std::string& arg : c.args) args.push_back(Placed(arg, dir));
    args.push_back(dir / "names.txt");
    std::ostringstream out, err;
    EXPECT_EQ(RunDrawCli(args, out, err), c.status) << err.str();
    // Compares everything that was said, so a warning too many fails as surely as a missing one.
    EXPECT_EQ(err.str(), Placed(c.err, dir));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NameChecksTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // GoogleTest wants these names unique and made of letters, digits and
                           // underscores only, which binds the what of each case.
                           return std::string(info.param.what);
                         });

// Shares its suite name with the fixture above but does not use it. The two do not clash, because
// the table's tests run under the name Cases/NameChecksTest.
TEST(NameChecksTest,
     SaysWhatIsCarelessWithoutLinesWhenTheFileCannotBeReadAgain) {
  TempDir dir;
  // Two lines begin with "#" and are left out of the columns; the other three, the header among
  // them, each split at one comma into two. Those are the counts that the warnings give in place
  // of line numbers.
  WriteFileBytes(dir / "names.txt", "Name,x\n#1\nAnna,y\n#2\nBert,z\n");
  FaultEnv env;
  // The draw has its names from the first open, so losing the second must still end with status 0.
  env.Inject(FaultEnv::Fail(FaultEnv::Op::kOpen, "names.txt", EACCES, 2));
  ScopedEnv scoped(env);
  std::ostringstream out, err;
  EXPECT_EQ(RunDrawCli({"-s1", dir / "names.txt"}, out, err), 0);
  EXPECT_EQ(err.str(),
            Lines({"warning: \"Name,x\" looks like a column's header, not a "
                   "name; it is drawn as a name",
                   "warning: 2 lines begin with \"#\", yet are drawn as names, "
                   "not skipped",
                   "warning: all 3 lines split at \",\" into 2 columns, as a "
                   "spreadsheet's rows do; each line is drawn as one name"}));
}

// The warnings of rows in memory: the words of frostle-draw's, and the
// lines they name.
TEST(NameChecksTest, GivesTheWarningsOfRowsInMemoryWithTheirLines) {
  const std::vector<std::string> rows = {
      "Name", "Anna", "", "# x", " Bert\t", "anna", "Anna", "Cora\tLee"};
  const std::vector<NameWarning> expected = {
      {"\"Name\" (line 1) looks like a column's header, not a name; it is "
       "drawn as a name",
       {1}},
      {"line 4 begins with \"#\", yet is drawn as a name, not skipped", {4}},
      {"\"Anna\" is on lines 2 and 7: gives and receives once for each line, "
       "never to \"Anna\"",
       {2, 7}},
      {"\"Anna\" (lines 2 and 7) and \"anna\" (line 6) look alike; they are "
       "drawn as two people",
       {2, 6, 7}},
      {"\"Cora\\tLee\" (line 8) holds a tab, so its lines of the results "
       "file have more than two columns",
       {8}},
  };
  EXPECT_EQ(WarningsOfRows(rows, "party.txt"), expected);
  // The same rows as a file: frostle-draw says the same.
  TempDir dir;
  std::string file;
  // Each row gets its own newline, the empty one too, so the lines of the file have the same
  // numbers as the rows.
  for (const std::string& row : rows) file += row + "\n";
  WriteFileBytes(dir / "party.txt", file);
  std::ostringstream out, err;
  EXPECT_EQ(RunDrawCli({"-s1", dir / "party.txt"}, out, err), 0);
  std::string said;
  for (const NameWarning& warning : expected) {
    // The text of a NameWarning lacks the program's name and the word "warning", which the command
    // puts in front.
    said += "frostle-draw: warning: " + warning.text + "\n";
  }
  EXPECT_EQ(err.str(), said);
}

TEST(CliMessageTest, QuotesThePathOfAFileThatCannotBeRead) {
  TempDir dir;
  // The name holds an escape sequence that would clear a terminal and a newline that would break
  // the message in two, so both must come out escaped.
  const std::string folder = dir / "a\033[2J\n.txt";
  // A folder is used because it exists and yet cannot be read as a file, whatever the user's
  // rights.
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::ostringstream out, err;
  EXPECT_EQ(RunDrawCli({folder}, out, err), 1);
  EXPECT_EQ(err.str(), "frostle-draw: Cannot read \"" +
                           (dir / "a\\033[2J\\n.txt") + "\": Is a directory\n");
}

}  // namespace
}  // namespace frostle
