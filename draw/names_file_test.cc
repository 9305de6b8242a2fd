// SPDX-License-Identifier: MIT
#include "draw/names_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "draw/io_error.h"
#include "testing/fault_env.h"
#include "testing/small_memory.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Names = std::vector<std::string>;
using namespace std::string_literals;

// Reads the names file at path and checks that both lists agree; the line
// number of each name goes to line_numbers if given.
Names ReadNamesAt(const std::string& path,
                  std::vector<int64_t>* line_numbers = nullptr) {
  std::optional<NamesFile> file = OpenNamesFile(path);
  // Throws because the function returns a value: gtest's ASSERT macros contain a bare return and
  // compile only in void functions. The EXPECT checks below do not return, so they can stay.
  if (!file) throw std::runtime_error("cannot open " + path);
  SenderList senders;
  ReceiverList receivers;
  ReadNames(*file, senders, receivers, line_numbers);
  Names names;
  EXPECT_EQ(receivers.size(), senders.size());
  int32_t i = 0;
  // Walks the senders by iterator and the receivers by index, so a wrong order shows as a mismatch
  // at one position. The count in i is compared with size() afterwards, which shows that iteration
  // visits as many names as the list claims to hold.
  for (NameRef sender : senders) {
    EXPECT_EQ(receivers[i++], sender) << "receivers start in file order";
    // Copies the text out, since the list that holds it is destroyed when this function returns.
    names.emplace_back(senders.Name(sender));
  }
  EXPECT_EQ(i, senders.size());
  return names;
}

using Lines = std::vector<int64_t>;

// One input file and what must come out of it. Names and lines run in parallel: lines[k] is the
// 1-based line of names[k], and lines without a name are counted but have no entry.
struct ReadCase {
  // Also the source of the test's name, so it must stay distinct from the other cases' even after
  // its punctuation is replaced by underscores.
  const char* what;
  std::string content;
  Names names;
  Lines lines;  // the line number of each name
};

// gtest prints a parameter through this operator when a test fails; the short description keeps
// kilobytes of file content out of the report.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
  return out << c.what;
}

// The parameterized tests run as Cases/ReadNamesTest. The plain TESTs further down that share the
// name derive from ::testing::Test and do not use this fixture.
class ReadNamesTest : public ::testing::TestWithParam<ReadCase> {};

// Whole blocks (0), and reads that the system cuts short at these sizes:
// around a byte, a 64-byte scan and a block.
constexpr size_t kReadSizes[] = {0, 1, 2, 3, 63, 64, 65, 255, 256};

// Reads the same bytes once for each size in kReadSizes and expects the same names and line
// numbers each time, so no result may depend on where a read happens to end.
TEST_P(ReadNamesTest, YieldsTheTrimmedNonEmptyLinesInOrder) {
  const ReadCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "names.txt", c.content);
  for (size_t size : kReadSizes) {
    SCOPED_TRACE(size == 0
                     ? "whole blocks"
                     : "reads of at most " + std::to_string(size) + " bytes");
    FaultEnv env;
    if (size > 0) {
      env.Inject(FaultEnv::Shorten(FaultEnv::Op::kRead, "names.txt", size, 1,
                                   FaultEnv::kAlways));
    }
    // Must be in place before ReadNamesAt opens the file, because a NamesFile keeps to the Env
    // that was current when it was opened. Declared after env, it is also destroyed first.
    ScopedEnv scoped(env);
    Lines lines;
    EXPECT_EQ(ReadNamesAt(dir / "names.txt", &lines), c.names);
    EXPECT_EQ(lines, c.lines);
  }
}

const std::string kLong(5000, 'x');
// One byte past the limit. ReadNamesAt passes no longest line, so there this is still an ordinary
// name; with kLinesTaken it ends the reading.
const std::string kLongerThanTaken(kLongestLine + 1, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNamesTest,
    ::testing::Values(
        ReadCase{"empty file", "", {}, {}},
        ReadCase{"only blanks and line ends", "\n\r\n \t \r\n\n\r", {}, {}},
        ReadCase{
            "LF", "Anna\nBert\nCarl\n", {"Anna", "Bert", "Carl"}, {1, 2, 3}},
        ReadCase{"CR LF",
                 "Anna\r\nBert\r\nCarl\r\n",
                 {"Anna", "Bert", "Carl"},
                 {1, 2, 3}},
        ReadCase{
            "lone CR", "Anna\rBert\rCarl", {"Anna", "Bert", "Carl"}, {1, 2, 3}},
        ReadCase{"LF CR", "Anna\n\rBert", {"Anna", "Bert"}, {1, 3}},
        ReadCase{"no final line end", "Anna\nBert", {"Anna", "Bert"}, {1, 2}},
        ReadCase{"trailing empty lines",
                 "Anna\nBert\n\n\n\n",
                 {"Anna", "Bert"},
                 {1, 2}},
        ReadCase{"empty and blank lines counted",
                 "\r\n\nAnna\n \t\r\nBert",
                 {"Anna", "Bert"},
                 {3, 5}},
        ReadCase{"trim both ends",
                 "  \tAnna \nCarl Jr.\n    \n",
                 {"Anna", "Carl Jr."},
                 {1, 2}},
        ReadCase{"duplicates kept",
                 "Anna\nBert\nAnna\n",
                 {"Anna", "Bert", "Anna"},
                 {1, 2, 3}},
        ReadCase{"one name", "Anna\n", {"Anna"}, {1}},
        ReadCase{"inner tab kept", "An\tna\n", {"An\tna"}, {1}},
        ReadCase{"NUL and Ctrl-Z inside",
                 "A\0b\x1A"
                 "c\n"s,
                 {"A\0b\x1A"
                  "c"s},
                 {1}},
        ReadCase{"NUL and Ctrl-Z at the ends trimmed",
                 "\0\x1A"
                 "Anna\x1A\0\nBert"s,
                 {"Anna", "Bert"},
                 {1, 2}},
        ReadCase{"byte-order mark dropped",
                 "\xEF\xBB\xBF"
                 "Anna\nBert",
                 {"Anna", "Bert"},
                 {1, 2}},
        ReadCase{"byte-order mark only at the file start",
                 "Anna\n\xEF\xBB\xBF"
                 "Bert",
                 {"Anna",
                  "\xEF\xBB\xBF"
                  "Bert"},
                 {1, 2}},
        ReadCase{"byte-order mark after a blank start kept",
                 std::string(256, ' ') + "\xEF\xBB\xBF"
                                         "Anna\nBert",
                 {"\xEF\xBB\xBF"
                  "Anna",
                  "Bert"},
                 {1, 2}},
        ReadCase{"UTF-8 names whole",
                 "\xC3\x89mile\n\xC3\x98yvind\nNo\xC3\xAB\nL\xC3\xBC\n"
                 "\xC3\xBC\n\xC2\xB0\n",
                 {"\xC3\x89mile", "\xC3\x98yvind", "No\xC3\xAB", "L\xC3\xBC",
                  "\xC3\xBC", "\xC2\xB0"},
                 {1, 2, 3, 4, 5, 6}},
        ReadCase{"Latin-1 names whole",
                 "J\xF6rg\n\xC9lise\n",
                 {"J\xF6rg", "\xC9lise"},
                 {1, 2}},
        ReadCase{"long line", kLong + "\nAnna", {kLong, "Anna"}, {1, 2}},
        ReadCase{"a line longer than frostle-draw takes",
                 kLongerThanTaken + "\nAnna",
                 {kLongerThanTaken, "Anna"},
                 {1, 2}},
        ReadCase{"CR LF across two reads",
                 std::string(255, 'a') + "\r\nB\r\n\rC",
                 {std::string(255, 'a'), "B", "C"},
                 {1, 2, 4}},
        ReadCase{"lines after a CR LF across two reads",
                 std::string(255, 'x') + "\r\nAnna\r\nBert\r\nAnna\r\n",
                 {std::string(255, 'x'), "Anna", "Bert", "Anna"},
                 {1, 2, 3, 4}},
        ReadCase{"line across two reads",
                 std::string(300, 'b') + "\nC",
                 {std::string(300, 'b'), "C"},
                 {1, 2}}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in a parameterized test's name, and the
      // names must be unique within the suite. "CR LF" becomes "CR_LF".
      std::string name = info.param.what;
      for (char& c : name) {
        // std::isalnum is undefined for negative values, which a plain char can hold; the cast
        // keeps its argument in range.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Each of these sets one option and leaves the others at their defaults, so a case shows the
// effect of that option alone. They live at namespace scope because the cases refer to them
// instead of copying them.
const ReadOptions kLinesTaken{.longest_line = kLongestLine};
const ReadOptions kTextOnly{.check_text = true};
const ReadOptions kTabsKept{.keep_tabs = true};

// One input, the options to read it with, and how the reading must end. Cases that stop early give
// no names; line and encoding keep their defaults unless the kind of end reports them.
struct CarefulCase {
  const char* what;
  std::string content;
  // A reference, so it must name an object that outlives the registered cases. A ReadOptions
  // written inline in a case would be gone before the test runs.
  const ReadOptions& options;
  ReadEnd::Kind kind;
  Names names;  // when read to the end
  // The 1-based number of the line that was too long; 0 for the other ways to end.
  int64_t line = 0;
  std::string_view encoding = "";
};

std::ostream& operator<<(std::ostream& out, const CarefulCase& c) {
  return out << c.what;
}

// Bytes that are mostly no text, with a few lines ends among them.
std::string Binary(size_t size) {
  std::string bytes;
  // The fixed seed yields the same bytes on each run, as the standard defines this generator's
  // output exactly. The cast below keeps the low byte of each number.
  std::mt19937 random(7);
  while (bytes.size() < size) bytes += static_cast<char>(random());
  return bytes;
}

// UTF-16LE without a mark: "Anna", "Bert", ... one a line.
std::string Utf16(int lines) {
  // The lines are "Name 0", "Name 1" and so on. Utf16(2) has two lines of 7 characters with their
  // line ends, hence 28 bytes.
  std::string text;
  for (int k = 0; k < lines; ++k) {
    // Appends the character and then a NUL, which puts the low byte first. The braces form a list
    // of two chars; a string literal in their place would end at its NUL and lose it.
    for (char c : "Name " + std::to_string(k) + "\n") text += {c, '\0'};
  }
  return text;
}

class CarefulReadingTest : public ::testing::TestWithParam<CarefulCase> {};

// Like the test above, this repeats each case for all read sizes: the kind of end, the line and
// the encoding must not change when the file arrives in small pieces.
TEST_P(CarefulReadingTest, EndsAsTheFileAndTheOptionsSay) {
  const CarefulCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "names.txt", c.content);
  for (size_t size : kReadSizes) {
    SCOPED_TRACE(size == 0
                     ? "whole blocks"
                     : "reads of at most " + std::to_string(size) + " bytes");
    FaultEnv env;
    if (size > 0) {
      env.Inject(FaultEnv::Shorten(FaultEnv::Op::kRead, "names.txt", size, 1,
                                   FaultEnv::kAlways));
    }
    ScopedEnv scoped(env);
    std::optional<NamesFile> file = OpenNamesFile(dir / "names.txt");
    ASSERT_TRUE(file);
    SenderList senders;
    ReceiverList receivers;
    const ReadEnd end = ReadNames(*file, senders, receivers, c.options);
    EXPECT_EQ(end.kind, c.kind);
    EXPECT_EQ(end.line, c.line);
    EXPECT_EQ(end.encoding, c.encoding);
    // After an early stop the lists are not checked, so a case makes no promise about names read
    // before the stop, such as the Anna ahead of a line that is too long.
    if (c.kind == ReadEnd::Kind::kRead) {
      Names names;
      for (NameRef name : senders) names.emplace_back(senders.Name(name));
      EXPECT_EQ(names, c.names);
    }
  }
}

// Exactly the limit, which is still accepted. Together with kLongerThanTaken it pins the boundary
// from both sides.
const std::string kTaken(kLongestLine, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, CarefulReadingTest,
    ::testing::Values(
        CarefulCase{"a line as long as taken",
                    kTaken + "\nAnna",
                    kLinesTaken,
                    ReadEnd::Kind::kRead,
                    {kTaken, "Anna"}},
        CarefulCase{"a line one byte longer",
                    "Anna\n" + kLongerThanTaken + "\nBert",
                    kLinesTaken,
                    ReadEnd::Kind::kLongLine,
                    {},
                    2},
        CarefulCase{
            "blanks count",
            "Anna\r\n\r\n" + std::string(kLongestLine + 1, ' ') + "\r\nBert",
            kLinesTaken,
            ReadEnd::Kind::kLongLine,
            {},
            3},
        CarefulCase{"a line end is no part of the line",
                    kTaken + "\r\n" + kTaken + "\r" + kTaken + "\n\n",
                    kLinesTaken,
                    ReadEnd::Kind::kRead,
                    {kTaken, kTaken, kTaken}},
        CarefulCase{"the last line, unfinished",
                    "Anna\n\nBert\n" + kLongerThanTaken,
                    kLinesTaken,
                    ReadEnd::Kind::kLongLine,
                    {},
                    4},
        CarefulCase{"tabs kept at the ends",
                    "Anna\t\n\tBert \n \t \n\nCora\t Dirk \t\r\n  \n",
                    kTabsKept,
                    ReadEnd::Kind::kRead,
                    {"Anna\t", "\tBert", "\t", "Cora\t Dirk \t"}},
        CarefulCase{"tabs trimmed",
                    "Anna\t\n\tBert \n \t \n",
                    kLinesTaken,
                    ReadEnd::Kind::kRead,
                    {"Anna", "Bert"}},
        CarefulCase{"a NUL in a name",
                    "N\0m\nBob\n"s,
                    kTextOnly,
                    ReadEnd::Kind::kRead,
                    {"N\0m"s, "Bob"}},
        CarefulCase{"UTF-16LE",
                    "\xFF\xFE"s + Utf16(2),
                    kTextOnly,
                    ReadEnd::Kind::kWideText,
                    {},
                    0,
                    "UTF-16LE"},
        CarefulCase{"UTF-16 past the head",
                    Utf16(100),
                    kTextOnly,
                    ReadEnd::Kind::kWideText,
                    {},
                    0,
                    "UTF-16"},
        CarefulCase{"binary past the head",
                    Binary(5000),
                    kTextOnly,
                    ReadEnd::Kind::kBinary,
                    {}},
        CarefulCase{"names of eight bits a character",
                    [] {
                      std::string names;
                      // Each round adds 11 bytes, 660 in all. The accented letters are single
                      // bytes that are not valid UTF-8, but without control bytes the text must
                      // still be read as names.
                      for (int k = 0; k < 60; ++k)
                        names += "J\xF6rg\n\xC9lise\n";
                      return names;
                    }(),
                    kTextOnly, ReadEnd::Kind::kRead,
                    [] {
                      Names names;
                      for (int k = 0; k < 60; ++k) {
                        names.push_back("J\xF6rg");
                        names.push_back("\xC9lise");
                      }
                      return names;
                    }()}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// A mark decides first, and the longer one must win: FF FE 00 00 begins with the UTF-16LE mark but
// means UTF-32LE. Without a mark, NULs at regular places tell only the width, so both byte orders
// give plain "UTF-16" or "UTF-32". Four bytes are too few for that, while the eight of
// "A\0n\0n\0a\0" suffice. A character made wholly of NULs, or a pattern that changes midway, gives
// no encoding.
TEST(WideEncodingOfTest, TellsByTheMarkOrByNulsInEveryCharacter) {
  const struct {
    // The cases with NULs use the s suffix, which keeps the literal's full length; converted from
    // a plain literal, the string would end at the first NUL.
    std::string head;
    std::string_view encoding;
  } cases[] = {
      {"\xFF\xFE"
       "A\0"s,
       "UTF-16LE"},
      {"\xFE\xFF\0A"s, "UTF-16BE"},
      {"\xFF\xFE\0\0A\0\0\0"s, "UTF-32LE"},
      {"\0\0\xFE\xFF\0\0\0A"s, "UTF-32BE"},
      {"A\0n\0n\0a\0"s, "UTF-16"},
      {"\0A\0n\0n\0a"s, "UTF-16"},
      {"A\0\0\0B\0\0\0"s, "UTF-32"},
      {"\0\0\0A\0\0\0B"s, "UTF-32"},
      {"\x41\x04\x3D\x04\n\0"s, ""},  // Cyrillic: no NULs in every other
      {"A\0n\0"s, ""},                // too short to tell
      {"N\0m\nBob\n"s, ""},
      {"A\0n\0\0\0a\0"s, ""},  // a character of NULs
      {"A\0\0\0B\0\0\0C\0D\0"s, ""},
      {"Anna\nBert\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideEncodingOf(c.head), c.encoding)
        << ::testing::PrintToString(c.head);
  }
}

// Control bytes and bytes that are not UTF-8 are weighed together against a third of the head, but
// the latter count only if there is a control byte at all. Five controls before "Anna\tBert" are 5
// of 14 bytes, over a third, hence binary; three before "Ann\tBe" are 3 of 9, exactly a third,
// hence text. One control with four stray bytes is again 5 of 14. Tabs and line ends are no
// controls here.
TEST(LooksBinaryTest, TellsControlBytesAndBytesNotUtf8FromText) {
  std::string latin1, greek, elf(64, '\0');
  for (int k = 0; k < 40; ++k) latin1 += "J\xF6rg\t\xC9lise\n";
  for (int k = 0; k < 40; ++k) greek += "\xC5\xEB\xDD\xED\xE7\n";
  // Replaces the first 4 of the 64 NULs, so the length stays 64 and 60 NULs remain.
  elf.replace(0, 4,
              "\x7F"
              "ELF");
  const struct {
    std::string head;
    bool binary;
  } cases[] = {
      {"Anna\tBert\r\nCora\v\f\n", false},
      {"\xC3\x89mile\t\xE2\x80\x8B\xF0\x9F\x8E\x85\n", false},
      {latin1, false},
      {greek, false},  // all but its line ends no UTF-8, yet no controls
      {Binary(512), true},
      {elf, true},
      {std::string(512, '\0'), true},
      {"An\x1Bna\nBe\x01rt\n", false},  // a few controls
      {"\x01\x02\x03\x04\x05"
       "Anna\tBert",
       true},
      {"\x01\x02\x03"
       "Ann\tBe",
       false},  // a third exactly
      {"\x01\xFF\xFE\xFD\xFC"
       "Anna\tBert",
       true},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LooksBinary(c.head), c.binary)
        << ::testing::PrintToString(c.head);
  }
}

// Reads path with options, in an Env that counts the reads; how it ended
// and how many bytes it read.
std::pair<ReadEnd, size_t> ReadCounting(const std::string& path,
                                        const ReadOptions& options) {
  FaultEnv env;
  // Input that never ends fails the test rather than run on.
  env.LimitMemory(16 << 20);
  ScopedEnv scoped(env);
  std::optional<NamesFile> file = OpenNamesFile(path);
  if (!file) throw std::runtime_error("cannot open " + path);
  SenderList senders;
  ReceiverList receivers;
  const ReadEnd end = ReadNames(*file, senders, receivers, options);
  // Adds up what the reads returned, not what they asked for, so a short read counts just the
  // bytes it delivered.
  size_t bytes = 0;
  for (const auto& read : env.CallsOf(FaultEnv::Op::kRead)) {
    bytes += read.result;
  }
  return {end, bytes};
}

TEST(ReadNamesTest, StopsAsSoonAsALineIsTooLongOrTheHeadIsNoText) {
  TempDir dir;
  // A file of 256 MiB, all but its first name a hole that reads as
  // zeros, and one of spaces.
  WriteFileBytes(dir / "huge", "Anna\n");
  // Extends the file without writing: the added range is a hole that takes next to no disk space.
  ASSERT_EQ(::truncate((dir / "huge").c_str(), off_t{256} << 20), 0);
  WriteFileBytes(dir / "spaces", "Anna\n" + std::string(1 << 20, ' '));
  const struct {
    std::string path;
    const ReadOptions& options;
    ReadEnd::Kind kind;
    // An upper bound on the bytes read. A line is known to be too long once kLongestLine + 1 of
    // its bytes are seen, and rounding that up to whole blocks gives at most kLongestLine +
    // kBlockSize. The 5 is for "Anna\n" ahead of the long line. When the head is rejected as no
    // text, nothing beyond kHeadBytes may be read.
    size_t most_bytes;
  } cases[] = {
      {"/dev/zero", kLinesTaken, ReadEnd::Kind::kLongLine,
       kLongestLine + kBlockSize},
      {dir / "huge", kLinesTaken, ReadEnd::Kind::kLongLine,
       5 + kLongestLine + kBlockSize},
      {dir / "spaces", kLinesTaken, ReadEnd::Kind::kLongLine,
       5 + kLongestLine + kBlockSize},
      {"/dev/urandom", kTextOnly, ReadEnd::Kind::kBinary, kHeadBytes},
      {"/dev/zero", kTextOnly, ReadEnd::Kind::kBinary, kHeadBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto [end, bytes] = ReadCounting(c.path, c.options);
    EXPECT_EQ(end.kind, c.kind);
    EXPECT_LE(bytes, c.most_bytes);
  }
}

// Reads of kBlockSize bytes, or of the block size that the options give,
// read the same names.
TEST(ReadNamesTest, AsksTheSystemForBlocksOfTheSizeGiven) {
  TempDir dir;
  std::string text;
  // Ten lines of 7 bytes, 90 of 8 and 200 of 9 make 2590 bytes.
  for (int k = 0; k < 300; ++k) text += "Name " + std::to_string(k) + "\n";
  WriteFileBytes(dir / "names.txt", text);
  const ReadOptions large{.block_size = 1000};
  for (const ReadOptions* options : {&kLinesTaken, &large}) {
    const size_t block = options->block_size;
    SCOPED_TRACE("blocks of " + std::to_string(block));
    FaultEnv env;
    ScopedEnv scoped(env);
    std::optional<NamesFile> file = OpenNamesFile(dir / "names.txt");
    ASSERT_TRUE(file);
    SenderList senders;
    ReceiverList receivers;
    EXPECT_EQ(ReadNames(*file, senders, receivers, *options).kind,
              ReadEnd::Kind::kRead);
    EXPECT_EQ(senders.size(), 300);
    EXPECT_EQ(senders.Name(*std::next(senders.begin(), 299)), "Name 299");
    const auto reads = env.CallsOf(FaultEnv::Op::kRead);
    // Full blocks, then one partly filled, then the read that returns 0 at the end: with blocks of
    // 1000 that is 2590 / 1000 + 2 = 4. The formula needs a text whose size is no multiple of the
    // block, or there would be one read fewer.
    EXPECT_EQ(reads.size(), text.size() / block + 2);
    for (const auto& read : reads) EXPECT_EQ(read.size, block);
  }
}

TEST(ReadNamesTest, StopsReadingAPipeWhoseWriterNeverEnds) {
  TempDir dir;
  const std::string pipe = dir / "names";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  // Opened while the pipe has no writer yet. A plain blocking open for reading would wait here
  // forever, so the test relies on OpenNamesFile returning at once. The order matters for the next
  // open too: with a reader present, opening for writing does not block.
  std::optional<NamesFile> file = OpenNamesFile(pipe);
  ASSERT_TRUE(file);
  const int writer = ::open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  EndlessWriter endless(writer);
  SenderList senders;
  ReceiverList receivers;
  const ReadEnd end = ReadNames(*file, senders, receivers, kLinesTaken);
  // Join comes while file is still in scope, so the writer can get EPIPE only if ReadNames itself
  // closed the pipe when it stopped. If the reading end stayed open, the writer would block on a
  // full pipe and this call would not return.
  const int writer_error = endless.Join();
  EXPECT_EQ(end.kind, ReadEnd::Kind::kLongLine);
  EXPECT_EQ(end.line, 1);
  EXPECT_EQ(writer_error, EPIPE) << "the pipe was not closed while written";
}

TEST(OpenNamesFileTest, FailsWithoutRaisingWhenTheSystemRefuses) {
  TempDir dir;
  WriteFileBytes(dir / "file", "Anna\n");
  EXPECT_FALSE(OpenNamesFile(dir / "missing.txt"));
  // A path that goes on below a regular file fails with ENOTDIR rather than ENOENT; both must give
  // an empty optional.
  EXPECT_FALSE(OpenNamesFile(dir / "file/below-a-file"));
  // The path holds a NUL. Cut there, as a C string would be, it would name /tmp, a directory that
  // opens without error, so the whole string has to be checked before the system call.
  EXPECT_FALSE(OpenNamesFile("/tmp\0/etc/passwd"s));
}

TEST(OpenNamesFileTest, UsesThePathAsGivenWithItsBlanks) {
  TempDir dir;
  WriteFileBytes(dir / " names.txt ", "Anna\nBert\n");
  // This name does not exist, only the one with blanks around it, so trimming the path would make
  // the next check fail.
  EXPECT_FALSE(OpenNamesFile(dir / "names.txt"));
  EXPECT_EQ(ReadNamesAt(dir / " names.txt "), (Names{"Anna", "Bert"}));
}

TEST(ReadNamesTest, ADirectoryOpensButReadingRaisesWithTheReason) {
  TempDir dir;
  // Linux lets a directory be opened for reading and reports EISDIR only at the first read, which
  // is why the error appears in ReadNames and not here.
  std::optional<NamesFile> file = OpenNamesFile(dir.path());
  ASSERT_TRUE(file);
  SenderList senders;
  ReceiverList receivers;
  try {
    ReadNames(*file, senders, receivers);
    // FAIL returns from the test, so the check after the catch block runs only when the error was
    // raised.
    FAIL() << "reading a directory raised nothing";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot read \"" + dir.path() + "\": Is a directory");
  }
  EXPECT_EQ(senders.size(), 0);
}

TEST(ReadNamesTest, ARunOfBlanksCostsNoMemory) {
  // Two names, then a sparse 64 MiB of zeros: read to its end, kept in
  // memory far smaller than the file.
  TempDir dir;
  WriteFileBytes(dir / "names.txt", "Ann\nBob\n");
  // Grows the file from 8 bytes to 64 MiB. NULs at the ends of a line are trimmed like blanks, so
  // the whole tail is one blank line that yields no name.
  ASSERT_EQ(::truncate((dir / "names.txt").c_str(), 64 << 20), 0);
  SmallMemoryEnv small_memory;
  ScopedEnv scoped(small_memory);
  EXPECT_EQ(ReadNamesAt(dir / "names.txt"), (Names{"Ann", "Bob"}));
}

TEST(ReadNamesTest, RunningOutOfMemoryIsAnIoErrorNamingTheFile) {
  TempDir dir;
  WriteTooManyNames(dir / "names.txt");
  // A file larger than the memory, and one that never ends.
  for (const std::string& path :
       {dir / "names.txt", std::string("/dev/zero")}) {
    // A new Env for each path, so that memory counted for the first file cannot affect the second.
    SmallMemoryEnv small_memory;
    ScopedEnv scoped(small_memory);
    try {
      ReadNamesAt(path);
      // ADD_FAILURE records the failure and goes on, where FAIL would return and skip the
      // remaining path.
      ADD_FAILURE() << path << ": read to the end";
    } catch (const IoError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot read \"" + path + "\": Cannot allocate memory");
    }
  }
}

TEST(ReadNamesTest, KeepsToTheMemoryOfTheEnvThatOpenedTheFile) {
  TempDir dir;
  WriteTooManyNames(dir / "names.txt");
  SmallMemoryEnv small_memory;
  std::optional<NamesFile> opened_small;
  {
    ScopedEnv scoped(small_memory);
    // Only the opening happens under the small limit; the scope ends before the file is read.
    opened_small = OpenNamesFile(dir / "names.txt");
  }
  std::optional<NamesFile> opened_roomy = OpenNamesFile(dir / "names.txt");
  ASSERT_TRUE(opened_small && opened_roomy);
  SenderList senders;
  ReceiverList receivers;
  // Must run out of memory although the small Env is no longer current: the limit came along with
  // the file. The second half is the reverse, a file opened without the limit and read to its end
  // while the small Env is current.
  EXPECT_THROW(ReadNames(*opened_small, senders, receivers), IoError);
  ScopedEnv scoped(small_memory);
  // Fresh lists, so that the count below covers this reading alone.
  SenderList all_senders;
  ReceiverList all_receivers;
  ReadNames(*opened_roomy, all_senders, all_receivers);
  EXPECT_EQ(all_senders.size(), 2 * 104858);
}

TEST(ReadWholeFileTest, ReadsAWholeFileWithinTheMemoryLimit) {
  TempDir dir;
  // 5 + 204800 + 1 = 204806 bytes, about twice the 102400 allowed further down. The first read,
  // without that limit, shows that the file itself can be read and that its line ends come back
  // unchanged.
  const std::string text = "Name\n" + std::string(200 << 10, 'x') + "\n";
  WriteFileBytes(dir / "party.txt", text);
  std::optional<NamesFile> file = OpenNamesFile(dir / "party.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadWholeFile(*file), text);
  FaultEnv env;
  env.LimitMemory(100 << 10);
  ScopedEnv scoped(env);
  // Opened again under the limit, since the first NamesFile belongs to the Env that was current
  // before.
  std::optional<NamesFile> limited = OpenNamesFile(dir / "party.txt");
  ASSERT_TRUE(limited);
  try {
    ReadWholeFile(*limited);
    FAIL() << "read";
  } catch (const IoError& error) {
    EXPECT_EQ(error.error_number(), ENOMEM);
  }
}

}  // namespace
}  // namespace frostle
