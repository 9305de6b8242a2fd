// SPDX-License-Identifier: MIT
#include "draw/env.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <system_error>
#include <thread>
#include <vector>

namespace frostle {
namespace {

// Forwards each operating-system request to the real call through virtual methods, so that a
// derived Env can take its place. This pointer selects the Env in use: null means the real one,
// ScopedEnv sets and restores it, and Env::Current() reads it at each call. It is a plain pointer
// without a lock, so it must not change while another thread may be calling Current(). Most
// methods are a single call; FsyncEach, SigProcMask and MemoryLimit do work of their own.
Env* current = nullptr;

}  // namespace

Env& Env::Current() {
  // Built on the first call, so Current() also works from the initializers of other static
  // objects.
  static Env real;
  return current ? *current : real;
}

int Env::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags | O_CLOEXEC, mode);
}

int Env::Openat(int dir_fd, const char* path, int flags, mode_t mode) {
  return ::openat(dir_fd, path, flags | O_CLOEXEC, mode);
}

ssize_t Env::Read(int fd, void* buffer, size_t size) {
  return ::read(fd, buffer, size);
}

ssize_t Env::Write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}

int Env::Close(int fd) { return ::close(fd); }

int Env::Fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

int Env::Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int Env::Fcntl(int fd, int command, int arg) {
  return ::fcntl(fd, command, arg);
}

int Env::Fsync(int fd) { return ::fsync(fd); }

// Needs at least as many entries in errors as in fds. The threads call ::fsync directly, so
// overriding Fsync alone does not intercept these syncs.
void Env::FsyncEach(std::span<const int> fds, std::span<int> errors) {
  // A sync waits for the disk, not the processor: many may wait at once.
  constexpr size_t kThreads = 16;
  std::atomic<size_t> next{0};
  const auto sync = [&] {
    // The atomic increment hands each index to exactly one thread, so no two threads write the
    // same entry of errors.
    for (size_t k; (k = next++) < fds.size();) {
      // errno belongs to the thread, so it must be read here, on the thread whose fsync failed.
      errors[k] = ::fsync(fds[k]) == 0 ? 0 : errno;
    }
  };
  // Declared after next and sync, so destroyed first: the destructors join the threads while both
  // still exist, and errors is complete on return.
  std::vector<std::jthread> threads;
  // The calling thread counts as one worker: 3 files start 2 threads, 100 start 15, and none or
  // one start no thread.
  while (threads.size() + 1 < std::min(kThreads, fds.size())) {
    try {
      threads.emplace_back(sync);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones there are do the rest
    }
  }
  sync();
}

int Env::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int Env::Fchown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}

int Env::Fstatat(int dir_fd, const char* path, struct stat* info, int flags) {
  return ::fstatat(dir_fd, path, info, flags);
}

int Env::Mkdirat(int dir_fd, const char* path, mode_t mode) {
  return ::mkdirat(dir_fd, path, mode);
}

int Env::Unlinkat(int dir_fd, const char* path, int flags) {
  return ::unlinkat(dir_fd, path, flags);
}

int Env::Renameat2(int old_dir_fd, const char* old_path, int new_dir_fd,
                   const char* new_path, unsigned flags) {
  return ::renameat2(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

int Env::Linkat(int old_dir_fd, const char* old_path, int new_dir_fd,
                const char* new_path, int flags) {
  return ::linkat(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

ssize_t Env::ReadDirectory(int fd, void* buffer, size_t size) {
  return ::getdents64(fd, buffer, size);
}

int Env::Poll(struct pollfd* fds, nfds_t count, int timeout) {
  return ::poll(fds, count, timeout);
}

int Env::Flock(int fd, int operation) { return ::flock(fd, operation); }

int Env::Kill(pid_t pid, int signal) { return ::kill(pid, signal); }

int Env::Getrlimit(int resource, struct rlimit* limit) {
  return ::getrlimit(resource, limit);
}

int Env::Setrlimit(int resource, const struct rlimit* limit) {
  return ::setrlimit(resource, limit);
}

int Env::SigProcMask(int how, const sigset_t* set, sigset_t* old) {
  // pthread_sigmask returns its error number instead of setting errno, hence the conversion below.
  const int error = ::pthread_sigmask(how, set, old);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

int Env::ClockGettime(clockid_t clock, struct timespec* time) {
  return ::clock_gettime(clock, time);
}

ssize_t Env::GetRandom(void* buffer, size_t size, unsigned flags) {
  return ::getrandom(buffer, size, flags);
}

size_t Env::MemoryLimit() {
  size_t limit = static_cast<size_t>(sysconf(_SC_PHYS_PAGES)) *
                 static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit rlimit;
    // The lowest bound wins: with 8 GiB of memory, a 2 GiB address-space limit and no data limit,
    // the result is 2 GiB. A limit that cannot be read is passed over.
    if (getrlimit(resource, &rlimit) == 0 && rlimit.rlim_cur != RLIM_INFINITY &&
        rlimit.rlim_cur < limit) {
      limit = rlimit.rlim_cur;
    }
  }
  return limit;
}

uint64_t Env::SearchSteps() { return uint64_t{1} << 30; }

// Saves the old pointer before replacing it, so scopes can nest but must end in reverse order.
// Only the address is kept: env must outlive this object.
ScopedEnv::ScopedEnv(Env& env) : previous_(current) { current = &env; }

ScopedEnv::~ScopedEnv() { current = previous_; }

}  // namespace frostle
