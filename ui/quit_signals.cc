// SPDX-License-Identifier: MIT
#include "ui/quit_signals.h"

#include <glib-unix.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <memory>

#include "ui/application.h"

namespace frostle {
namespace {

// The signals held; those ignored from the start are left out, since a held
// signal is queued even when ignored.
sigset_t held;

int Read(int fd, GIOCondition, void* data) {
  const auto& quit = *static_cast<std::function<void(int)>*>(data);
  signalfd_siginfo info;
  while (::read(fd, &info, sizeof info) == sizeof info) {
    const int signal = static_cast<int>(info.ssi_signo);
    Dispatch([&] { quit(signal); });
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void HoldQuitSignals() {
  sigemptyset(&held);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before;
    if (::sigaction(signal, nullptr, &before) == 0 &&
        before.sa_handler != SIG_IGN) {
      sigaddset(&held, signal);
    }
  }
  ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

void WatchQuitSignals(std::function<void(int signal)> quit) {
  // Held in every thread, the signals wait until the main loop reads them
  // here: none cuts a piece of work in half on another thread.
  const int fd = ::signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) g_error("cannot watch for signals: %s", g_strerror(errno));
  g_unix_fd_add_full(
      G_PRIORITY_HIGH, fd, G_IO_IN, Read,
      new std::function<void(int)>(std::move(quit)),
      [](void* data) { delete static_cast<std::function<void(int)>*>(data); });
}

}  // namespace frostle
