// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_TEMPORARIES_H_
#define FROSTLE_DRAW_TEMPORARIES_H_

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "draw/env.h"

namespace frostle {

// What a run makes beside its outputs before they are published goes under
// a temporary name, ".frostle-PID-K", and is removed again whatever happens
// to the run: by the run itself when it fails, by the handler of
// RemoveTemporariesOnSignals() when it is interrupted, and by the next run
// (RemoveLeftovers) when it was killed.

// A temporary name of this process, new each time.
std::string NewTemporaryName();

// A temporary name that this process makes or has made under a folder:
// while registered, the signal handler of RemoveTemporariesOnSignals()
// removes it, a folder with the files in it.
class TemporaryName {
 public:
  TemporaryName() = default;
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() { Forget(); }

  // Registers name, a NewTemporaryName(), under the folder open as dir_fd,
  // which stays open while it is registered; before it is made, so that
  // no signal finds it made and not registered.
  void Register(int dir_fd, std::string_view name, bool folder);

  // Stops registering it: it is removed, or published.
  void Forget();

 private:
  int slot_ = -1;
};

// Makes SIGINT, SIGTERM and SIGHUP remove every registered temporary name
// and end the process with status 128 + the signal's number.
void RemoveTemporariesOnSignals();

// While it lives, SIGINT, SIGTERM and SIGHUP wait: for steps that must
// not be cut in half, such as putting several outputs in place.
class SignalsHeld {
 public:
  SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld();

 private:
  sigset_t before_;
};

// Removes from the folder open for reading as dir_fd, which it reads to
// the end, whatever runs of this program that are no longer alive left
// there under temporary names. Only for a folder that this process has
// locked (FolderLocks), as every run that writes there does: a process id
// alone may name another process, in another PID namespace or on another
// machine. What cannot be removed stays.
void RemoveLeftovers(int dir_fd);

// Calls visit with the name of each entry of the folder open as fd but "."
// and "..", until it gives false. False when the folder cannot be read,
// with errno set.
template <typename Visit>
bool ForEachEntry(int fd, Visit visit) {
  alignas(dirent64) char buffer[4096];
  for (;;) {
    const ssize_t got = Env::Current().ReadDirectory(fd, buffer, sizeof buffer);
    if (got <= 0) return got == 0;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      const std::string_view name = entry->d_name;
      if (name != "." && name != ".." && !visit(entry->d_name)) return true;
      at += entry->d_reclen;
    }
  }
}

// Removes the folder name, under the folder open as dir_fd, with the files
// in it; what cannot be removed stays.
void RemoveFolder(int dir_fd, const std::string& name);

}  // namespace frostle

#endif  // FROSTLE_DRAW_TEMPORARIES_H_
