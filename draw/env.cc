// SPDX-License-Identifier: MIT
#include "draw/env.h"

#include <fcntl.h>
#include <unistd.h>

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

ScopedEnv::ScopedEnv(Env& env) : previous_(current) { current = &env; }

ScopedEnv::~ScopedEnv() { current = previous_; }

}  // namespace frostle
