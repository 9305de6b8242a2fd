// SPDX-License-Identifier: MIT
#include "testing/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace frostle {
namespace {

// In the child: becomes Xvfb, which writes its display number to fd.
[[noreturn]] void ExecServer(int fd) {
  // The server goes when the tests go, however they end.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int quiet = open("/dev/null", O_WRONLY);
  // Only the standard streams are silenced; the display number still goes out through fd, which
  // pipe() leaves open across exec.
  dup2(quiet, STDOUT_FILENO);
  dup2(quiet, STDERR_FILENO);
  const std::string fd_text = std::to_string(fd);
  execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0",
         "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
  // Reached only when execlp fails. _exit() skips the atexit handlers and stdio buffers that the
  // child copied from the tests.
  _exit(127);
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  server_ = fork();
  if (server_ == 0) {
    close(pipe_fds[0]);
    ExecServer(pipe_fds[1]);
  }
  // While the parent held this end open, the read below would never see end of file if Xvfb died
  // without sending a number.
  close(pipe_fds[1]);
  std::string number;
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_fds[0]);
  if (server_ < 0 || number.empty()) {
    // The destructor does not run when the constructor throws, so a started child must be ended
    // here.
    Stop();
    throw std::runtime_error(
        "Cannot start Xvfb, the virtual X server that the window's tests "
        "need (Debian: apt-get install xvfb)");
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { Stop(); }

void VirtualDisplay::Stop() {
  // Also keeps kill() from getting -1, which would signal every process the user may signal.
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  // Reaps the child, so that no zombie stays and the server is gone on return.
  waitpid(server_, nullptr, 0);
  server_ = -1;
}

}  // namespace frostle
