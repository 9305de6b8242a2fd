// SPDX-License-Identifier: MIT
#include "draw/names_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "draw/fault_env.h"
#include "draw/io_error.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Names = std::vector<std::string>;
using namespace std::string_literals;

// Reads the names file at path and checks that both lists agree.
Names ReadNamesAt(const std::string& path) {
  std::optional<NamesFile> file = OpenNamesFile(path);
  if (!file) throw std::runtime_error("cannot open " + path);
  SenderList senders;
  ReceiverList receivers;
  ReadNames(*file, senders, receivers);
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

struct ReadCase {
  const char* what;
  std::string content;
  Names names;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
  return out << c.what;
}

class ReadNamesTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadNamesTest, YieldsTheTrimmedNonEmptyLinesInOrder) {
  TempDir dir;
  WriteFileBytes(dir / "names.txt", GetParam().content);
  EXPECT_EQ(ReadNamesAt(dir / "names.txt"), GetParam().names);
}

const std::string kLong(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNamesTest,
    ::testing::Values(
        ReadCase{"empty file", "", {}},
        ReadCase{"only blanks and line ends", "\n\r\n \t \r\n\n\r", {}},
        ReadCase{"LF", "Anna\nBert\nCarl\n", {"Anna", "Bert", "Carl"}},
        ReadCase{"CR LF", "Anna\r\nBert\r\nCarl\r\n", {"Anna", "Bert", "Carl"}},
        ReadCase{"lone CR", "Anna\rBert\rCarl", {"Anna", "Bert", "Carl"}},
        ReadCase{"LF CR", "Anna\n\rBert", {"Anna", "Bert"}},
        ReadCase{"no final line end", "Anna\nBert", {"Anna", "Bert"}},
        ReadCase{
            "trailing empty lines", "Anna\nBert\n\n\n\n", {"Anna", "Bert"}},
        ReadCase{"trim both ends",
                 "  \tAnna \nCarl Jr.\n    \n",
                 {"Anna", "Carl Jr."}},
        ReadCase{
            "duplicates kept", "Anna\nBert\nAnna\n", {"Anna", "Bert", "Anna"}},
        ReadCase{"one name", "Anna\n", {"Anna"}},
        ReadCase{"inner tab kept", "An\tna\n", {"An\tna"}},
        ReadCase{"NUL and Ctrl-Z inside",
                 "A\0b\x1A"
                 "c\n"s,
                 {"A\0b\x1A"
                  "c"s}},
        ReadCase{"NUL and Ctrl-Z at the ends trimmed",
                 "\0\x1A"
                 "Anna\x1A\0\nBert"s,
                 {"Anna", "Bert"}},
        ReadCase{"byte-order mark dropped",
                 "\xEF\xBB\xBF"
                 "Anna\nBert",
                 {"Anna", "Bert"}},
        ReadCase{"byte-order mark only at the file start",
                 "Anna\n\xEF\xBB\xBF"
                 "Bert",
                 {"Anna",
                  "\xEF\xBB\xBF"
                  "Bert"}},
        ReadCase{"UTF-8 names whole",
                 "\xC3\x89mile\n\xC3\x98yvind\nNo\xC3\xAB\nL\xC3\xBC\n"
                 "\xC3\xBC\n\xC2\xB0\n",
                 {"\xC3\x89mile", "\xC3\x98yvind", "No\xC3\xAB", "L\xC3\xBC",
                  "\xC3\xBC", "\xC2\xB0"}},
        ReadCase{"Latin-1 names whole",
                 "J\xF6rg\n\xC9lise\n",
                 {"J\xF6rg", "\xC9lise"}},
        ReadCase{"long line", kLong + "\nAnna", {kLong, "Anna"}},
        ReadCase{"CR LF across two reads",
                 std::string(255, 'a') + "\r\nB\r\n\rC",
                 {std::string(255, 'a'), "B", "C"}},
        ReadCase{"line across two reads",
                 std::string(300, 'b') + "\nC",
                 {std::string(300, 'b'), "C"}}),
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
  FaultEnv small_memory;
  small_memory.LimitMemory(1 << 20);
  ScopedEnv scoped(small_memory);
  EXPECT_EQ(ReadNamesAt(dir / "names.txt"), (Names{"Ann", "Bob"}));
}

TEST(ReadNamesTest, RunningOutOfMemoryIsAnIoErrorNamingTheFile) {
  TempDir dir;
  std::string names;
  while (names.size() < (2 << 20)) names += "Anna\n";
  WriteFileBytes(dir / "names.txt", names);
  // A file larger than the memory, and one that never ends.
  for (const std::string& path :
       {dir / "names.txt", std::string("/dev/zero")}) {
    FaultEnv small_memory;
    small_memory.LimitMemory(1 << 20);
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

}  // namespace
}  // namespace frostle
