// SPDX-License-Identifier: MIT
// frostle-draw: the draw engine from the command line.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/draw_cli.h"
#include "draw/temporaries.h"

int main(int argc, char** argv) {
  // A reader that goes away makes writes fail with EPIPE, reported below,
  // instead of killing the program.
  std::signal(SIGPIPE, SIG_IGN);
  // An interrupted run leaves nothing behind.
  frostle::RemoveTemporariesOnSignals();
  int status =
      frostle::RunDrawCli(std::vector<std::string>(argv + 1, argv + argc),
                          std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
  errno = 0;
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) ||
      std::fclose(stdout) != 0) {
    std::fprintf(stderr, "frostle-draw: write error on standard output: %s\n",
                 std::strerror(errno ? errno : EIO));
    if (status == 0) status = 1;
  }
  return status;
}
