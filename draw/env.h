// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_ENV_H_
#define FROSTLE_DRAW_ENV_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace frostle {

// The operating-system services that the engine uses: the file calls and
// the memory it may take. Each file call behaves as the
// system call of its name, returning -1 with errno set on failure. The engine
// makes every such call through Env::Current(); tests install an Env of their
// own (derived from this one, which makes the real calls) to record calls and
// inject faults.
class Env {
 public:
  virtual ~Env() = default;

  // The Env that the engine uses now: the real one unless a ScopedEnv
  // replaced it.
  static Env& Current();

  // open(2), with O_CLOEXEC added.
  virtual int Open(const char* path, int flags, mode_t mode);

  // read(2).
  virtual ssize_t Read(int fd, void* buffer, size_t size);

  // write(2).
  virtual ssize_t Write(int fd, const void* data, size_t size);

  // close(2).
  virtual int Close(int fd);

  // fstat(2).
  virtual int Fstat(int fd, struct stat* info);

  // ftruncate(2).
  virtual int Ftruncate(int fd, off_t length);

  // fcntl(2) with F_GETFL (arg ignored) or F_SETFL.
  virtual int Fcntl(int fd, int command, int arg);

  // The most bytes that the names of one draw may take: the physical
  // memory, or the process's address-space or data limit when lower. Past
  // it the machine would swap, or allocations fail.
  virtual size_t MemoryLimit();
};

// Makes env the Env of the engine for as long as it lives, then restores
// the one before. For tests.
class ScopedEnv {
 public:
  explicit ScopedEnv(Env& env);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  Env* previous_;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_ENV_H_
