// SPDX-License-Identifier: MIT
#include "testing/test_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace frostle {

// Gives tests scratch folders, whole-file reading and writing, folder snapshots, parsed results
// and a thread that fills a pipe. Tree reads regular files through ReadFileBytes, and
// ResultPairSet is built from ResultPairs. Failing to make a folder or write a file throws, while
// ReadFileBytes and PathExists report a missing file in their result.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/frostle-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern must be writable and holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed for " + pattern);
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool PathExists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string WithPaths(std::string_view text,
                      const std::vector<PathFor>& paths) {
  std::string result;
  while (!text.empty()) {
    const PathFor* found = nullptr;
    for (const PathFor& path : paths) {
      // An empty placeholder would match everywhere and remove nothing from text, so the loop
      // would never end.
      if (!path.first.empty() && text.starts_with(path.first)) {
        found = &path;
        break;
      }
    }
    if (found) {
      result += found->second;
      text.remove_prefix(found->first.size());
    } else {
      result += text.front();
      text.remove_prefix(1);
    }
  }
  return result;
}

std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path();
    // The 1 skips the slash: under "/tmp/a", "/tmp/a/b/c" becomes "b/c". So folder must not end in
    // a slash itself.
    const std::string name = path.substr(folder.size() + 1);
    // Tested first because is_directory() follows links and would list a link to a folder as a
    // folder.
    if (entry.is_symlink()) {
      tree[name] = "-> " + std::filesystem::read_symlink(path).string();
    } else if (entry.is_directory()) {
      tree[name] = "<folder>";
    } else {
      tree[name] = entry.is_regular_file() ? ReadFileBytes(path) : "<other>";
    }
  }
  return tree;
}

std::vector<NamePair> ResultPairs(std::string_view results) {
  std::vector<NamePair> pairs;
  std::istringstream lines{std::string(results)};
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    // Without a tab, find gives npos and npos + 1 wraps to 0, so a line "A" becomes the pair A, A.
    pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return pairs;
}

std::set<NamePair> ResultPairSet(std::string_view results) {
  const std::vector<NamePair> pairs = ResultPairs(results);
  return {pairs.begin(), pairs.end()};
}

// error_ is declared before thread_, so it is initialized before the thread that sets it starts.
EndlessWriter::EndlessWriter(int writer)
    : thread_([this, writer] {
        // The end of the reading is an error to return, not a signal.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        const std::string block(4096, 'x');
        while (::write(writer, block.data(), block.size()) > 0) {
        }
        // Saved before close(), which may change errno.
        error_ = errno;
        ::close(writer);
      }) {}

EndlessWriter::~EndlessWriter() {
  // Waits for the thread too, so the pipe's reading end must be closed by then or this blocks.
  if (thread_.joinable()) thread_.join();
}

int EndlessWriter::Join() {
  // The join must come before error_ is read, since the thread writes it without a lock. A second
  // call would throw, as the thread is no longer joinable.
  thread_.join();
  return error_;
}

}  // namespace frostle
