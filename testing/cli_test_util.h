// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_CLI_TEST_UTIL_H_
#define FROSTLE_TESTING_CLI_TEST_UTIL_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/draw_cli.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {

// What a run of frostle-draw's command gave.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Runs frostle-draw's command in this process with args.
inline CliRun RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunDrawCli(args, out, err);
  return {status, out.str(), err.str()};
}

// Runs the real frostle-draw with args, its standard output going to fd;
// gives the status and what it wrote to standard error.
inline CliRun RunProgram(const std::vector<std::string>& args, int fd) {
  TempDir dir;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                   (dir / "err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv{const_cast<char*>(FROSTLE_DRAW_PATH)};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child;
  EXPECT_EQ(posix_spawn(&child, FROSTLE_DRAW_PATH, &actions, nullptr,
                        argv.data(), environ),
            0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "",
          ReadFileBytes(dir / "err")};
}

// text with each "DIR" made dir's path.
inline std::string InDir(std::string text, const TempDir& dir) {
  for (size_t at; (at = text.find("DIR")) != std::string::npos;) {
    text.replace(at, 3, dir.path());
  }
  return text;
}

// How many calls env saw that change a file or folder: writes, and every
// call that makes, names, removes or changes the mode of one.
inline size_t Changes(const FaultEnv& env) {
  using Op = FaultEnv::Op;
  size_t changes = 0;
  for (Op op : {Op::kWrite, Op::kMkdirat, Op::kLinkat, Op::kRenameat2,
                Op::kUnlinkat, Op::kFchmod, Op::kFchown}) {
    changes += env.CallsOf(op).size();
  }
  return changes;
}

}  // namespace frostle

#endif  // FROSTLE_TESTING_CLI_TEST_UTIL_H_
