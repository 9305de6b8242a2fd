// SPDX-License-Identifier: MIT
#include "draw/posix_file.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>

namespace frostle {

// Ties a descriptor to the Env it was opened through, so that later calls reach that same Env even
// if the current one changes. Open and Openat pass OpenWith only the system call to make. Read and
// Write loop on ReadyToRepeat, which goes by the errno of the call that just failed, so nothing
// may disturb errno in between. An fd_ of -1 marks a closed or moved-from file.
template <typename OpenCall>
std::optional<PosixFile> PosixFile::OpenWith(const std::string& path,
                                             OpenCall open) {
  // c_str() ends at the first NUL for the system: "a\0b" would open "a".
  if (path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return std::nullopt;
  }
  Env& env = Env::Current();
  int fd;
  do {
    fd = open(env);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  return PosixFile(env, fd);
}

std::optional<PosixFile> PosixFile::Open(const std::string& path, int flags,
                                         mode_t mode) {
  return OpenWith(
      path, [&](Env& env) { return env.Open(path.c_str(), flags, mode); });
}

std::optional<PosixFile> PosixFile::Openat(int dir_fd, const std::string& path,
                                           int flags, mode_t mode) {
  return OpenWith(path, [&](Env& env) {
    return env.Openat(dir_fd, path.c_str(), flags, mode);
  });
}

std::optional<PosixFile> PosixFile::Duplicate(int fd) {
  Env& env = Env::Current();
  // The copy is at least 3, so it never lands on a closed standard stream's number.
  const int copy = env.Fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return std::nullopt;
  return PosixFile(env, copy);
}

PosixFile::PosixFile(PosixFile&& other) noexcept
    : env_(other.env_), fd_(other.fd_) {
  other.fd_ = -1;
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    // Without this the descriptor held so far would leak; its close error is dropped.
    Close();
    env_ = other.env_;
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

PosixFile::~PosixFile() { Close(); }

ssize_t PosixFile::Read(char* buffer, size_t size) {
  for (;;) {
    const ssize_t got = env_->Read(fd_, buffer, size);
    if (got >= 0 || !ReadyToRepeat(POLLIN)) return got;
  }
}

ssize_t PosixFile::Write(const char* data, size_t size) {
  for (;;) {
    const ssize_t put = env_->Write(fd_, data, size);
    if (put >= 0 || !ReadyToRepeat(POLLOUT)) return put;
  }
}

bool PosixFile::ReadyToRepeat(short events) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  struct pollfd ready = {fd_, events, 0};
  int result;
  do {
    result = env_->Poll(&ready, 1, -1);
  } while (result < 0 && errno == EINTR);
  // An error or hang-up also counts as ready: the repeated call then reports it.
  return result > 0;
}

int PosixFile::Close() {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close(2) is interrupted: a
  // second call could close a descriptor opened since by someone else.
  const int result = env_->Close(fd_);
  fd_ = -1;
  return result == 0 || errno == EINTR ? 0 : errno;
}

bool PosixFile::SetBlocking() {
  const int flags = env_->Fcntl(fd_, F_GETFL, 0);
  // F_SETFL replaces all the status flags, so the others, such as O_APPEND, are passed back.
  return flags >= 0 && env_->Fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool PosixFile::Stat(struct stat* info) const {
  return env_->Fstat(fd_, info) == 0;
}

bool PosixFile::Sync() { return env_->Fsync(fd_) == 0; }

// The offset stays: without O_APPEND, a write after 100 bytes leaves 100 zeros before it.
bool PosixFile::Truncate() { return env_->Ftruncate(fd_, 0) == 0; }

}  // namespace frostle
