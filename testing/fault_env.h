// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_FAULT_ENV_H_
#define FROSTLE_TESTING_FAULT_ENV_H_

#include <chrono>
#include <climits>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "draw/env.h"

namespace frostle {

// An Env for tests that makes the real calls, records every call, and
// answers the calls its faults name in their place. A fault names a call by
// operation and file: "the third write to frostled-party.txt".
class FaultEnv : public Env {
 public:
  // One operation for each call of Env.
  enum class Op {
    kOpen,
    kOpenat,
    kRead,
    kWrite,
    kClose,
    kFstat,
    kFtruncate,
    kFcntl,
    kFsync,
    kFchmod,
    kFchown,
    kFstatat,
    kMkdirat,
    kUnlinkat,
    kRenameat2,
    kLinkat,
    kReadDirectory,
    kPoll,
    kGetRandom,
    kFlock,
    kKill,
    kGetrlimit,
    kSetrlimit,
    kSigProcMask,
    kClockGettime,
  };

  // One call as it was made.
  struct Record {
    Op op;
    // The file: the path given, joined to the path of its folder's
    // descriptor when that is known; for a descriptor, the path it was
    // opened with; "" when unknown or for GetRandom.
    std::string path;
    // The second path of Renameat2 and Linkat; "" otherwise.
    std::string new_path;
    int fd;       // the descriptor given, or -1 for a call by path
    size_t size;  // bytes asked to read or write
    ssize_t result;
    int error;  // errno when result is -1, else 0
  };

  // As times: every call from the nth on.
  static constexpr int kAlways = INT_MAX;

  // What to do instead of the real call, or before it, for `times` calls of
  // op in a row on the named file, starting with its `nth` (counted from 1
  // over the calls of op on that file only). Made by Fail, Shorten, Do or
  // Raise.
  struct Fault {
    Op op;
    // The file: matches a path equal to it or ending in "/" and it (so
    // "party.txt" is not "frostled-party.txt"); "" matches every call.
    // Renameat2 and Linkat match by either path.
    std::string file;
    int nth;
    int times;
    // Fail with this errno, making no real call; 0 for none. A failing
    // close still releases the descriptor, as Linux does.
    int error;
    // Make the real call for at most this many bytes: a short read, write,
    // ReadDirectory or GetRandom; nullopt for the whole size asked.
    std::optional<size_t> accepted;
    // Called before the call is made or failed: to change the files, or
    // to raise a signal. It must not inject faults.
    std::function<void()> action;
  };

  // The nth call of op on file, and the times - 1 after it, fail with
  // error.
  static Fault Fail(Op op, std::string file, int error, int nth = 1,
                    int times = 1) {
    return {op, std::move(file), nth, times, error, std::nullopt, {}};
  }

  // The nth call of op on file, and the times - 1 after it, transfer at
  // most accepted bytes.
  static Fault Shorten(Op op, std::string file, size_t accepted, int nth = 1,
                       int times = 1) {
    return {op, std::move(file), nth, times, 0, accepted, {}};
  }

  // Calls action before the nth call of op on file, and the times - 1
  // after it; the call is then made as usual.
  static Fault Do(Op op, std::string file, std::function<void()> action,
                  int nth = 1, int times = 1) {
    return {op,           std::move(file),  nth, times, 0,
            std::nullopt, std::move(action)};
  }

  // Raises signal before the nth call of op on file: a signal that ends
  // the process ends it there, before the call.
  static Fault Raise(Op op, std::string file, int signal, int nth = 1);

  // Adds fault; the first added that names a call answers it.
  void Inject(Fault fault) { faults_.push_back({std::move(fault), 0}); }

  // Makes the clocks of ClockGettime() run ahead by time from now on.
  void AdvanceClock(std::chrono::nanoseconds time) { clock_ahead_ += time; }

  // Makes MemoryLimit() give bytes.
  void LimitMemory(size_t bytes) { memory_limit_ = bytes; }

  // Every call made so far, in order.
  const std::vector<Record>& calls() const { return calls_; }

  // The calls of op, on file when not "" (matched as in Fault).
  std::vector<Record> CallsOf(Op op, std::string_view file = "") const;

  int Open(const char* path, int flags, mode_t mode) override;
  int Openat(int dir_fd, const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Close(int fd) override;
  int Fstat(int fd, struct stat* info) override;
  int Ftruncate(int fd, off_t length) override;
  int Fcntl(int fd, int command, int arg) override;
  int Fsync(int fd) override;
  // One Fsync() after another, in order: each recorded, and answered by
  // the faults, as a call of its own.
  void FsyncEach(std::span<const int> fds, std::span<int> errors) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fchown(int fd, uid_t owner, gid_t group) override;
  int Fstatat(int dir_fd, const char* path, struct stat* info,
              int flags) override;
  int Mkdirat(int dir_fd, const char* path, mode_t mode) override;
  int Unlinkat(int dir_fd, const char* path, int flags) override;
  int Renameat2(int old_dir_fd, const char* old_path, int new_dir_fd,
                const char* new_path, unsigned flags) override;
  int Linkat(int old_dir_fd, const char* old_path, int new_dir_fd,
             const char* new_path, int flags) override;
  ssize_t ReadDirectory(int fd, void* buffer, size_t size) override;
  int Poll(struct pollfd* fds, nfds_t count, int timeout) override;
  ssize_t GetRandom(void* buffer, size_t size, unsigned flags) override;
  int Flock(int fd, int operation) override;
  int Kill(pid_t pid, int signal) override;
  int Getrlimit(int resource, struct rlimit* limit) override;
  int Setrlimit(int resource, const struct rlimit* limit) override;
  int SigProcMask(int how, const sigset_t* set, sigset_t* old) override;
  int ClockGettime(clockid_t clock, struct timespec* time) override;
  size_t MemoryLimit() override {
    return memory_limit_ ? memory_limit_ : Env::MemoryLimit();
  }

 private:
  struct Armed {
    Fault fault;
    int seen;  // calls of the fault's op on its file so far
  };

  // The fault for a call of op on path or new_path, or null; counts it and
  // runs the action of every fault that names it.
  const Fault* Next(Op op, const std::string& path,
                    const std::string& new_path = "");
  // The path of fd, or "" when unknown.
  std::string PathOf(int fd) const;
  // path joined to the path of dir_fd, when known.
  std::string PathAt(int dir_fd, const char* path) const;
  // Records the call, keeping errno, and gives result back.
  ssize_t Note(Record record);
  // Makes a descriptor call: fails it with the fault's error, or calls real.
  template <typename Real>
  int Call(Op op, int fd, Real real);
  // A transfer of up to size bytes on fd, shortened as the fault says.
  template <typename Real>
  ssize_t Transfer(Op op, int fd, size_t size, Real real);
  // Makes a call by path: fails it with the fault's error, or calls real.
  template <typename Real>
  int PathCall(Op op, std::string path, std::string new_path, Real real);

  std::vector<Armed> faults_;
  std::vector<Record> calls_;
  std::map<int, std::string> paths_;  // of the descriptors open now
  size_t memory_limit_ = 0;
  std::chrono::nanoseconds clock_ahead_{0};
};

std::ostream& operator<<(std::ostream& out, FaultEnv::Op op);

}  // namespace frostle

#endif  // FROSTLE_TESTING_FAULT_ENV_H_
