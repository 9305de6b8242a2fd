// SPDX-License-Identifier: MIT
#include "draw/results_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/io_error.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

struct PathCase {
  std::string names_path;
  std::string results_path;
};

// GoogleTest prints a failing case through this, so the message shows the names path and not the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PathCase& c) {
  return out << c.names_path;
}

class ResultsPathForTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResultsPathForTest, PutsThePrefixBeforeTheFileName) {
  EXPECT_EQ(ResultsPathFor(GetParam().names_path), GetParam().results_path);
}

// Both '/' and '\' end the directory part, whichever comes last: in "/srv/party/gift\list.txt" the
// cut falls after "gift\". A path that ends in a separator has an empty file name and gives the
// bare prefix, and spaces are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsPathForTest,
    ::testing::Values(PathCase{"/srv/party/names.txt",
                               "/srv/party/frostled-names.txt"},
                      PathCase{"names.txt", "frostled-names.txt"},
                      PathCase{"/names.txt", "/frostled-names.txt"},
                      PathCase{"/srv/party/gift\\list.txt",
                               "/srv/party/gift\\frostled-list.txt"},
                      PathCase{"/srv/party\\", "/srv/party\\frostled-"},
                      PathCase{"/srv/party/", "/srv/party/frostled-"},
                      PathCase{" names.txt ", "frostled- names.txt "}));

// Lists holding names in order, with receivers[i] = receiver_of[i].
struct Lists {
  Lists(const std::vector<std::string>& names,
        const std::vector<int32_t>& receiver_of) {
    std::vector<NameRef> refs;
    for (const std::string& name : names) refs.push_back(senders.Append(name));
    // Runs after all names are appended, so a sender may give to a later name: {1, 2, 0} over A,
    // B, C pairs A with B, B with C and C with A. Each position must be a valid index of names.
    for (int32_t position : receiver_of) receivers.Append(refs[position]);
  }
  SenderList senders;
  ReceiverList receivers;
};

void Write(const std::string& path, const Lists& lists) {
  std::optional<PosixFile> file =
      PosixFile::Open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_TRUE(file) << path;
  ResultsFile results(path, std::move(*file));
  WriteResults(results, lists.senders, lists.receivers);
}

TEST(WriteResultsTest, WritesTheHeaderAndOneLinePerPair) {
  TempDir dir;
  Write(dir / "out", Lists({"A", "B", "C"}, {1, 2, 0}));
  EXPECT_EQ(ReadFileBytes(dir / "out"), "Sender\tReceiver\nA\tB\nB\tC\nC\tA\n");
}

TEST(WriteResultsTest, WritesNamesByteForByteAcrossBlocks) {
  TempDir dir;
  const std::string long_name(600, 'x');
  // The tab inside the first name must come through unchanged, since a name ends at its line feed,
  // and the 600-byte name is longer than a block.
  Write(dir / "out", Lists({"An\tna", long_name, "\xC3\x89mile"}, {1, 2, 0}));
  EXPECT_EQ(ReadFileBytes(dir / "out"),
            "Sender\tReceiver\nAn\tna\t" + long_name + "\n" + long_name +
                "\t\xC3\x89mile\n\xC3\x89mile\tAn\tna\n");
}

}  // namespace
}  // namespace frostle
