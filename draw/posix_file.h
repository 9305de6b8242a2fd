// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_POSIX_FILE_H_
#define FROSTLE_DRAW_POSIX_FILE_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "draw/env.h"

namespace frostle {

// An open file descriptor that is closed when destroyed. Its calls go to
// the Env that was current when it was opened; reads and writes are
// repeated when interrupted, and when not ready yet once poll(2) says the
// file is ready.
class PosixFile {
 public:
  // Opens path with open(2)'s flags and mode, repeating an interrupted open;
  // nullopt, with errno set, when the system refuses. A path holding a NUL
  // byte names no file and is refused too (EINVAL).
  static std::optional<PosixFile> Open(const std::string& path, int flags,
                                       mode_t mode = 0);

  // As Open, with path taken relative to the folder open as dir_fd, as
  // openat(2) takes it.
  static std::optional<PosixFile> Openat(int dir_fd, const std::string& path,
                                         int flags, mode_t mode = 0);

  // A new descriptor of the file open as fd, such as standard output, to
  // be closed on its own; nullopt, with errno set, when the system refuses.
  static std::optional<PosixFile> Duplicate(int fd);

  PosixFile(PosixFile&& other) noexcept;
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile();

  // The Env its calls go to.
  Env& env() const { return *env_; }

  // read(2): bytes read, 0 at the end, -1 with errno set.
  ssize_t Read(char* buffer, size_t size);

  // write(2): bytes written, -1 with errno set.
  ssize_t Write(const char* data, size_t size);

  // Closes the file: 0, or the errno that close(2) reported. The descriptor
  // is released either way, so an interrupted close is not repeated.
  int Close();

  // Makes reads and writes wait again, after an open with O_NONBLOCK;
  // false when the system refuses, with errno set.
  bool SetBlocking();

  // fstat(2); false when the system refuses, with errno set.
  bool Stat(struct stat* info) const;

  // fsync(2): the file's data and its mode, owner and size go to the disk;
  // false when the system refuses, with errno set.
  bool Sync();

  // Cuts the file to length zero; false when the system refuses, with
  // errno set.
  bool Truncate();

  // The descriptor, for calls that this class does not make itself.
  int fd() const { return fd_; }

 private:
  PosixFile(Env& env, int fd) : env_(&env), fd_(fd) {}

  // Opens with open(env), repeating an interrupted call; refuses a path
  // holding a NUL byte as Open does.
  template <typename OpenCall>
  static std::optional<PosixFile> OpenWith(const std::string& path,
                                           OpenCall open);

  // After a failed read or write: true when it should be made again, as it
  // was interrupted, or was not ready and poll(2) for events says it is
  // now; false with errno set otherwise.
  bool ReadyToRepeat(short events);

  Env* env_;
  int fd_;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_POSIX_FILE_H_
