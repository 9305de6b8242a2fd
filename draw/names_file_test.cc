// SPDX-License-Identifier: MIT
#include "draw/names_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  if (!file) throw std::runtime_error("cannot open " + path);
  SenderList senders;
  ReceiverList receivers;
  ReadNames(*file, senders, receivers, line_numbers);
  Names names;
  EXPECT_EQ(receivers.size(), senders.size());
  int32_t i = 0;
  for (NameRef sender : senders) {
    EXPECT_EQ(receivers[i++], sender) << "receivers start in file order";
    names.emplace_back(senders.Name(sender));
  }
  EXPECT_EQ(i, senders.size());
  return names;
}

using Lines = std::vector<int64_t>;

struct ReadCase {
  const char* what;
  std::string content;
  Names names;
  Lines lines;  // the line number of each name
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
  return out << c.what;
}

class ReadNamesTest : public ::testing::TestWithParam<ReadCase> {};

// Whole blocks (0), and reads that the system cuts short at these sizes:
// around a byte, a 64-byte scan and a block.
constexpr size_t kReadSizes[] = {0, 1, 2, 3, 63, 64, 65, 255, 256};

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
    ScopedEnv scoped(env);
    Lines lines;
    EXPECT_EQ(ReadNamesAt(dir / "names.txt", &lines), c.names);
    EXPECT_EQ(lines, c.lines);
  }
}

const std::string kLong(5000, 'x');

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
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(OpenNamesFileTest, FailsWithoutRaisingWhenTheSystemRefuses) {
  TempDir dir;
  WriteFileBytes(dir / "file", "Anna\n");
  EXPECT_FALSE(OpenNamesFile(dir / "missing.txt"));
  EXPECT_FALSE(OpenNamesFile(dir / "file/below-a-file"));
  EXPECT_FALSE(OpenNamesFile("/tmp\0/etc/passwd"s));
}

TEST(OpenNamesFileTest, UsesThePathAsGivenWithItsBlanks) {
  TempDir dir;
  WriteFileBytes(dir / " names.txt ", "Anna\nBert\n");
  EXPECT_FALSE(OpenNamesFile(dir / "names.txt"));
  EXPECT_EQ(ReadNamesAt(dir / " names.txt "), (Names{"Anna", "Bert"}));
}

TEST(ReadNamesTest, ADirectoryOpensButReadingRaisesWithTheReason) {
  TempDir dir;
  std::optional<NamesFile> file = OpenNamesFile(dir.path());
  ASSERT_TRUE(file);
  SenderList senders;
  ReceiverList receivers;
  try {
    ReadNames(*file, senders, receivers);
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
    SmallMemoryEnv small_memory;
    ScopedEnv scoped(small_memory);
    try {
      ReadNamesAt(path);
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
    opened_small = OpenNamesFile(dir / "names.txt");
  }
  std::optional<NamesFile> opened_roomy = OpenNamesFile(dir / "names.txt");
  ASSERT_TRUE(opened_small && opened_roomy);
  SenderList senders;
  ReceiverList receivers;
  EXPECT_THROW(ReadNames(*opened_small, senders, receivers), IoError);
  ScopedEnv scoped(small_memory);
  SenderList all_senders;
  ReceiverList all_receivers;
  ReadNames(*opened_roomy, all_senders, all_receivers);
  EXPECT_EQ(all_senders.size(), 2 * 104858);
}

}  // namespace
}  // namespace frostle
