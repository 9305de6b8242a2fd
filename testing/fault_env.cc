// SPDX-License-Identifier: MIT
#include "testing/fault_env.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace frostle {
namespace {

// Whether file names path: all of it, or its last components.
bool Names(std::string_view file, std::string_view path) {
  // An empty file matches any path, including the empty one of calls that concern no file.
  if (file.empty() || path == file) return true;
  // The match must start at a component: err matches /tmp/a/err, but not /tmp/myerr, where a 'y'
  // stands before it.
  return path.size() > file.size() && path.ends_with(file) &&
         path[path.size() - file.size() - 1] == '/';
}

}  // namespace

// Builds on Do() with an action that raises signal in the calling thread. Next() runs actions
// before the real call is made, so a handler sees the state from before it.
FaultEnv::Fault FaultEnv::Raise(Op op, std::string file, int signal, int nth) {
  return Do(
      op, std::move(file), [signal] { ::raise(signal); }, nth);
}

std::vector<FaultEnv::Record> FaultEnv::CallsOf(Op op,
                                                std::string_view file) const {
  std::vector<Record> found;
  for (const Record& record : calls_) {
    // A call with two paths, such as a rename, is found by either of them, and is listed once even
    // if both match.
    if (record.op == op &&
        (Names(file, record.path) ||
         (!record.new_path.empty() && Names(file, record.new_path)))) {
      found.push_back(record);
    }
  }
  return found;
}

// Counts this call for every armed fault that matches it, runs the actions that are due, and gives
// the first due fault without an action, or null. The loop does not stop at an answer, because
// later faults must still count the call. The pointer leads into faults_, so it is good only while
// that list is unchanged.
const FaultEnv::Fault* FaultEnv::Next(Op op, const std::string& path,
                                      const std::string& new_path) {
  const Fault* answer = nullptr;
  for (Armed& armed : faults_) {
    const Fault& fault = armed.fault;
    if (fault.op != op) continue;
    if (!Names(fault.file, path) &&
        (new_path.empty() || !Names(fault.file, new_path))) {
      continue;
    }
    const int nth = ++armed.seen;
    // A fault covers times calls from the nth on: nth 2 with times 3 covers calls 2, 3 and 4.
    // Subtracting, where nth + times could overflow, allows a very large times.
    if (nth >= fault.nth && nth - fault.nth < fault.times) {
      if (fault.action) fault.action();
      if (!answer && !fault.action) answer = &fault;
    }
  }
  return answer;
}

std::string FaultEnv::PathOf(int fd) const {
  const auto found = paths_.find(fd);
  // A descriptor not opened through this object has no path, so only faults with an empty file
  // match calls on it.
  return found == paths_.end() ? "" : found->second;
}

std::string FaultEnv::PathAt(int dir_fd, const char* path) const {
  // Follows the rule of the *at calls: an absolute path ignores dir_fd. A relative one is joined
  // to the folder's noted path, so b under a descriptor opened as /tmp/a becomes /tmp/a/b.
  if (path[0] == '/' || dir_fd == AT_FDCWD) return path;
  const std::string dir = PathOf(dir_fd);
  return dir.empty() ? path : dir + "/" + path;
}

ssize_t FaultEnv::Note(Record record) {
  // Adding to the list may allocate and so change errno, which the caller is to find as the call
  // left it.
  const int saved_errno = errno;
  record.error = record.result < 0 ? saved_errno : 0;
  const ssize_t result = record.result;
  calls_.push_back(std::move(record));
  errno = saved_errno;
  return result;
}

// Makes a call on a descriptor. A fault with an error replaces the real call, which is then not
// made at all; either way the outcome is recorded.
template <typename Real>
int FaultEnv::Call(Op op, int fd, Real real) {
  std::string path = PathOf(fd);
  const Fault* fault = Next(op, path);
  int result;
  if (fault && fault->error != 0) {
    errno = fault->error;
    result = -1;
  } else {
    result = real();
  }
  return static_cast<int>(Note({op, std::move(path), "", fd, 0, result, 0}));
}

// As Call(), for calls that move bytes. A fault can also shorten the request: with accepted 3, a
// write of 10 really writes at most 3 bytes, and the caller sees a short count. The record keeps
// the 10 asked for. An error takes precedence over accepted.
template <typename Real>
ssize_t FaultEnv::Transfer(Op op, int fd, size_t size, Real real) {
  std::string path = PathOf(fd);
  const Fault* fault = Next(op, path);
  ssize_t result;
  if (fault && fault->error != 0) {
    errno = fault->error;
    result = -1;
  } else if (fault && fault->accepted) {
    result = real(std::min(size, *fault->accepted));
  } else {
    result = real(size);
  }
  return Note({op, std::move(path), "", fd, size, result, 0});
}

// As Call(), for calls matched by one or two paths. The record has -1 for its descriptor; for an
// open, the new descriptor is the result. Calls that concern no file pass empty paths, so only
// faults with an empty file match them.
template <typename Real>
int FaultEnv::PathCall(Op op, std::string path, std::string new_path,
                       Real real) {
  const Fault* fault = Next(op, path, new_path);
  int result;
  if (fault && fault->error != 0) {
    errno = fault->error;
    result = -1;
  } else {
    result = real();
  }
  return static_cast<int>(
      Note({op, std::move(path), std::move(new_path), -1, 0, result, 0}));
}

int FaultEnv::Open(const char* path, int flags, mode_t mode) {
  const int fd = PathCall(Op::kOpen, path, "",
                          [&] { return Env::Open(path, flags, mode); });
  // Lets later calls on fd be matched by path. A number used again takes the new path.
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

int FaultEnv::Openat(int dir_fd, const char* path, int flags, mode_t mode) {
  std::string full = PathAt(dir_fd, path);
  const int fd = PathCall(Op::kOpenat, full, "", [&] {
    return Env::Openat(dir_fd, path, flags, mode);
  });
  if (fd >= 0) paths_[fd] = std::move(full);
  return fd;
}

ssize_t FaultEnv::Read(int fd, void* buffer, size_t size) {
  return Transfer(Op::kRead, fd, size,
                  [&](size_t asked) { return Env::Read(fd, buffer, asked); });
}

ssize_t FaultEnv::Write(int fd, const void* data, size_t size) {
  return Transfer(Op::kWrite, fd, size,
                  [&](size_t asked) { return Env::Write(fd, data, asked); });
}

int FaultEnv::Close(int fd) {
  // Looked up before the entry is erased below, as both the faults and the record need it.
  std::string path = PathOf(fd);
  const Fault* fault = Next(Op::kClose, path);
  // The descriptor is released whatever the fault says.
  int result = Env::Close(fd);
  // The system may give this number to the next file opened, so the old path must not stay with
  // it.
  paths_.erase(fd);
  if (fault && fault->error != 0) {
    // Set after the real close, which could otherwise overwrite it.
    errno = fault->error;
    result = -1;
  }
  return static_cast<int>(
      Note({Op::kClose, std::move(path), "", fd, 0, result, 0}));
}

int FaultEnv::Fstat(int fd, struct stat* info) {
  return Call(Op::kFstat, fd, [&] { return Env::Fstat(fd, info); });
}

int FaultEnv::Ftruncate(int fd, off_t length) {
  return Call(Op::kFtruncate, fd, [&] { return Env::Ftruncate(fd, length); });
}

int FaultEnv::Fcntl(int fd, int command, int arg) {
  return Call(Op::kFcntl, fd, [&] { return Env::Fcntl(fd, command, arg); });
}

int FaultEnv::Fsync(int fd) {
  return Call(Op::kFsync, fd, [&] { return Env::Fsync(fd); });
}

// Syncs one descriptor at a time through Fsync(), so that each is counted, can be made to fail and
// is recorded by itself. errors needs room for as many entries as fds has.
void FaultEnv::FsyncEach(std::span<const int> fds, std::span<int> errors) {
  for (size_t k = 0; k < fds.size(); ++k) {
    errors[k] = Fsync(fds[k]) == 0 ? 0 : errno;
  }
}

int FaultEnv::Fchmod(int fd, mode_t mode) {
  return Call(Op::kFchmod, fd, [&] { return Env::Fchmod(fd, mode); });
}

int FaultEnv::Fchown(int fd, uid_t owner, gid_t group) {
  return Call(Op::kFchown, fd, [&] { return Env::Fchown(fd, owner, group); });
}

int FaultEnv::Fstatat(int dir_fd, const char* path, struct stat* info,
                      int flags) {
  return PathCall(Op::kFstatat, PathAt(dir_fd, path), "",
                  [&] { return Env::Fstatat(dir_fd, path, info, flags); });
}

int FaultEnv::Mkdirat(int dir_fd, const char* path, mode_t mode) {
  return PathCall(Op::kMkdirat, PathAt(dir_fd, path), "",
                  [&] { return Env::Mkdirat(dir_fd, path, mode); });
}

int FaultEnv::Unlinkat(int dir_fd, const char* path, int flags) {
  return PathCall(Op::kUnlinkat, PathAt(dir_fd, path), "",
                  [&] { return Env::Unlinkat(dir_fd, path, flags); });
}

int FaultEnv::Renameat2(int old_dir_fd, const char* old_path, int new_dir_fd,
                        const char* new_path, unsigned flags) {
  // Both names are given, so a fault or a search can name either the source or the target.
  return PathCall(Op::kRenameat2, PathAt(old_dir_fd, old_path),
                  PathAt(new_dir_fd, new_path), [&] {
                    return Env::Renameat2(old_dir_fd, old_path, new_dir_fd,
                                          new_path, flags);
                  });
}

int FaultEnv::Linkat(int old_dir_fd, const char* old_path, int new_dir_fd,
                     const char* new_path, int flags) {
  return PathCall(Op::kLinkat, PathAt(old_dir_fd, old_path),
                  PathAt(new_dir_fd, new_path), [&] {
                    return Env::Linkat(old_dir_fd, old_path, new_dir_fd,
                                       new_path, flags);
                  });
}

ssize_t FaultEnv::ReadDirectory(int fd, void* buffer, size_t size) {
  return Transfer(Op::kReadDirectory, fd, size, [&](size_t asked) {
    return Env::ReadDirectory(fd, buffer, asked);
  });
}

int FaultEnv::Poll(struct pollfd* fds, nfds_t count, int timeout) {
  // The call is matched and recorded under the first descriptor alone, or under -1 when there is
  // none.
  return Call(Op::kPoll, count > 0 ? fds[0].fd : -1,
              [&] { return Env::Poll(fds, count, timeout); });
}

ssize_t FaultEnv::GetRandom(void* buffer, size_t size, unsigned flags) {
  return Transfer(Op::kGetRandom, -1, size, [&](size_t asked) {
    return Env::GetRandom(buffer, asked, flags);
  });
}

int FaultEnv::Flock(int fd, int operation) {
  return Call(Op::kFlock, fd, [&] { return Env::Flock(fd, operation); });
}

int FaultEnv::Kill(pid_t pid, int signal) {
  // The record holds neither pid nor signal, just that a call was made and its outcome.
  return PathCall(Op::kKill, "", "", [&] { return Env::Kill(pid, signal); });
}

int FaultEnv::Getrlimit(int resource, struct rlimit* limit) {
  return PathCall(Op::kGetrlimit, "", "",
                  [&] { return Env::Getrlimit(resource, limit); });
}

int FaultEnv::Setrlimit(int resource, const struct rlimit* limit) {
  return PathCall(Op::kSetrlimit, "", "",
                  [&] { return Env::Setrlimit(resource, limit); });
}

int FaultEnv::SigProcMask(int how, const sigset_t* set, sigset_t* old) {
  return PathCall(Op::kSigProcMask, "", "",
                  [&] { return Env::SigProcMask(how, set, old); });
}

int FaultEnv::ClockGettime(clockid_t clock, struct timespec* time) {
  return PathCall(Op::kClockGettime, "", "", [&] {
    const int result = Env::ClockGettime(clock, time);
    if (result == 0) {
      // The shift is added to whatever clock was asked for, and only to a reading that succeeded.
      const auto ahead = std::chrono::seconds(time->tv_sec) +
                         std::chrono::nanoseconds(time->tv_nsec) + clock_ahead_;
      // Rounding down keeps tv_nsec from 0 to 999999999 even for a time before zero: 11.3 s gives
      // 11 and 300000000, and -0.3 s gives -1 and 700000000, where truncation would leave negative
      // nanoseconds.
      const auto seconds = std::chrono::floor<std::chrono::seconds>(ahead);
      time->tv_sec = seconds.count();
      time->tv_nsec = (ahead - seconds).count();
    }
    return result;
  });
}

std::ostream& operator<<(std::ostream& out, FaultEnv::Op op) {
  // Indexed by the operation's numeric value, so the names must stay in the order of FaultEnv::Op,
  // with one for each; a new operation needs its name at the same place.
  static const char* const kNames[] = {
      "open",   "openat",     "read",      "write",       "close",
      "fstat",  "ftruncate",  "fcntl",     "fsync",       "fchmod",
      "fchown", "fstatat",    "mkdirat",   "unlinkat",    "renameat2",
      "linkat", "getdents64", "poll",      "getrandom",   "flock",
      "kill",   "getrlimit",  "setrlimit", "sigprocmask", "clock_gettime"};
  return out << kNames[static_cast<int>(op)];
}

}  // namespace frostle
