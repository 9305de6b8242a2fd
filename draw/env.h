// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_ENV_H_
#define FROSTLE_DRAW_ENV_H_

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>

namespace frostle {

// The operating-system services that the engine and frostle-draw use: the
// file calls, the random source and the memory they may take. Each call
// behaves as the system call of its name, returning -1 with errno set on
// failure. Every such call goes through Env::Current(); tests install an Env
// of their own (derived from this one, which makes the real calls) to record
// calls and inject faults.
class Env {
 public:
  virtual ~Env() = default;

  // The Env that the engine uses now: the real one unless a ScopedEnv
  // replaced it.
  static Env& Current();

  // open(2), with O_CLOEXEC added.
  virtual int Open(const char* path, int flags, mode_t mode);

  // openat(2), with O_CLOEXEC added.
  virtual int Openat(int dir_fd, const char* path, int flags, mode_t mode);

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

  // fcntl(2) with F_GETFL (arg ignored), F_SETFL or F_DUPFD_CLOEXEC.
  virtual int Fcntl(int fd, int command, int arg);

  // fsync(2).
  virtual int Fsync(int fd);

  // fsync(2) of each of fds, several at once so that the disk's flushes
  // serve several files: errors[k] becomes 0 or the errno of fds[k].
  virtual void FsyncEach(std::span<const int> fds, std::span<int> errors);

  // fchmod(2).
  virtual int Fchmod(int fd, mode_t mode);

  // fchown(2).
  virtual int Fchown(int fd, uid_t owner, gid_t group);

  // fstatat(2); AT_SYMLINK_NOFOLLOW in flags makes it lstat(2).
  virtual int Fstatat(int dir_fd, const char* path, struct stat* info,
                      int flags);

  // mkdirat(2).
  virtual int Mkdirat(int dir_fd, const char* path, mode_t mode);

  // unlinkat(2); AT_REMOVEDIR in flags removes an empty folder.
  virtual int Unlinkat(int dir_fd, const char* path, int flags);

  // renameat2(2); RENAME_NOREPLACE in flags never replaces new_path.
  virtual int Renameat2(int old_dir_fd, const char* old_path, int new_dir_fd,
                        const char* new_path, unsigned flags);

  // linkat(2).
  virtual int Linkat(int old_dir_fd, const char* old_path, int new_dir_fd,
                     const char* new_path, int flags);

  // getdents64(2): the entries of the folder open as fd.
  virtual ssize_t ReadDirectory(int fd, void* buffer, size_t size);

  // poll(2).
  virtual int Poll(struct pollfd* fds, nfds_t count, int timeout);

  // flock(2).
  virtual int Flock(int fd, int operation);

  // kill(2); signal 0 only asks whether process pid exists.
  virtual int Kill(pid_t pid, int signal);

  // getrlimit(2).
  virtual int Getrlimit(int resource, struct rlimit* limit);

  // setrlimit(2).
  virtual int Setrlimit(int resource, const struct rlimit* limit);

  // pthread_sigmask(3), for the calling thread; -1 with errno set on
  // failure, as the others.
  virtual int SigProcMask(int how, const sigset_t* set, sigset_t* old);

  // clock_gettime(2).
  virtual int ClockGettime(clockid_t clock, struct timespec* time);

  // getrandom(2).
  virtual ssize_t GetRandom(void* buffer, size_t size, unsigned flags);

  // The most bytes that the names of one draw may take: the physical
  // memory, or the process's address-space or data limit when lower. Past
  // it the machine would swap, or allocations fail.
  virtual size_t MemoryLimit();

  // The most steps that the searches deciding a draw may take, about ten
  // seconds of work here: past it a draw is left undecided, never hangs.
  virtual uint64_t SearchSteps();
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
