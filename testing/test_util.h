// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_TEST_UTIL_H_
#define FROSTLE_TESTING_TEST_UTIL_H_

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace frostle {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents when
// destroyed.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  // The directory's absolute path.
  const std::string& path() const { return path_; }

  // path() + "/" + name.
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// Writes bytes to a new or emptied file at path; throws std::runtime_error on
// failure.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// The whole content of the file at path, or "<missing>" when it cannot be
// opened.
std::string ReadFileBytes(const std::string& path);

// True when something exists at path.
bool PathExists(const std::string& path);

// A placeholder in an expected text, and the path it stands for.
using PathFor = std::pair<std::string_view, std::string>;

// text with every placeholder replaced by its path, in one pass (a path is
// never searched for placeholders): WithPaths("Cannot read NAMES",
// {{"NAMES", dir / "names.txt"}}). Where two placeholders start at the same
// byte, the first listed wins.
std::string WithPaths(std::string_view text, const std::vector<PathFor>& paths);

// Five names, one a line.
inline constexpr std::string_view kFiveNames = "A\nB\nC\nD\nE\n";

// The results of a draw of kFiveNames with seed 1, the window's and
// frostle-draw's alike: a contract that never changes.
inline constexpr std::string_view kSeedOneResults =
    "Sender\tReceiver\nA\tE\nB\tC\nC\tB\nD\tA\nE\tD\n";

// Every file and folder under folder, by path relative to it, with the
// bytes of each file ("<folder>" for a folder, "-> target" for a link).
std::map<std::string, std::string> Tree(const std::string& folder);

// A giver and their receiver, by name.
using NamePair = std::pair<std::string, std::string>;

// The pairs of a results file, in the order of its lines, without its
// header.
std::vector<NamePair> ResultPairs(std::string_view results);

// The pairs of a results file as a set, without its header.
std::set<NamePair> ResultPairSet(std::string_view results);

// Writes one endless line into a pipe from a thread of its own until
// nobody reads it any more.
class EndlessWriter {
 public:
  // Takes over writer, the pipe's writing end, and starts writing.
  explicit EndlessWriter(int writer);
  EndlessWriter(const EndlessWriter&) = delete;
  EndlessWriter& operator=(const EndlessWriter&) = delete;
  ~EndlessWriter();

  // Waits for the writing to end; returns the error that ended it (EPIPE
  // once the pipe has no reader).
  int Join();

 private:
  int error_ = 0;
  std::thread thread_;
};

}  // namespace frostle

#endif  // FROSTLE_TESTING_TEST_UTIL_H_
