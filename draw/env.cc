// SPDX-License-Identifier: MIT
#include "draw/env.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <initializer_list>

namespace frostle {
namespace {

Env* current = nullptr;

}  // namespace

Env& Env::Current() {
  static Env real;
  return current ? *current : real;
}

int Env::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags | O_CLOEXEC, mode);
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

size_t Env::MemoryLimit() {
  size_t limit = static_cast<size_t>(sysconf(_SC_PHYS_PAGES)) *
                 static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit rlimit;
    if (getrlimit(resource, &rlimit) == 0 && rlimit.rlim_cur != RLIM_INFINITY &&
        rlimit.rlim_cur < limit) {
      limit = rlimit.rlim_cur;
    }
  }
  return limit;
}

ScopedEnv::ScopedEnv(Env& env) : previous_(current) { current = &env; }

ScopedEnv::~ScopedEnv() { current = previous_; }

}  // namespace frostle
