// SPDX-License-Identifier: MIT
#include "draw/temporaries.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "draw/posix_file.h"

namespace frostle {
namespace {

constexpr std::string_view kPrefix = ".frostle-";

// One registered temporary name. The signal handler reads it while the
// run may be changing it: live is set only once the rest is in place.
struct Slot {
  std::atomic<bool> live{false};
  int dir_fd = -1;
  bool folder = false;
  char name[48] = {};
};

// Enough for every output of a run.
Slot slots[16];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

// Removes name under dir_fd, a folder with what it holds, with calls that
// are safe in a signal handler; the Env is not, and is not used.
void RemoveNow(int dir_fd, const char* name, bool folder) {
  if (!folder) {
    ::unlinkat(dir_fd, name, 0);
    return;
  }
  // Entries removed while the folder is read may hide others: look again.
  for (int pass = 0; pass < 3; ++pass) {
    if (::unlinkat(dir_fd, name, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY) {
      return;
    }
    const int fd =
        ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(dirent64) char buffer[4096];
    for (ssize_t got; (got = ::getdents64(fd, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        if (entry->d_name[0] != '.' ||
            (entry->d_name[1] != '\0' &&
             (entry->d_name[1] != '.' || entry->d_name[2] != '\0'))) {
          ::unlinkat(fd, entry->d_name, 0);
        }
        at += entry->d_reclen;
      }
    }
    ::close(fd);
  }
}

extern "C" void RemoveAndExit(int signal) {
  for (Slot& slot : slots) {
    if (slot.live.load()) RemoveNow(slot.dir_fd, slot.name, slot.folder);
  }
  ::_exit(128 + signal);
}

// The process that made name, when it is a temporary name.
std::optional<pid_t> MakerOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  pid_t pid = 0;
  unsigned k = 0;
  const char* end = name.data() + name.size();
  const auto [dash, pid_error] = std::from_chars(name.data(), end, pid);
  if (pid_error != std::errc() || pid <= 0 || dash == end || *dash != '-') {
    return std::nullopt;
  }
  const auto [stop, k_error] = std::from_chars(dash + 1, end, k);
  if (k_error != std::errc() || stop != end) return std::nullopt;
  return pid;
}

// True unless process pid is known to be gone.
bool MayBeAlive(pid_t pid) {
  return pid == ::getpid() || Env::Current().Kill(pid, 0) == 0 ||
         errno != ESRCH;
}

}  // namespace

std::string NewTemporaryName() {
  static int made = 0;
  return std::string(kPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(++made);
}

void TemporaryName::Register(int dir_fd, std::string_view name, bool folder) {
  Forget();
  for (int k = 0; k < static_cast<int>(std::size(slots)); ++k) {
    Slot& slot = slots[k];
    if (slot.live.load() || name.size() >= sizeof slot.name) continue;
    slot.dir_fd = dir_fd;
    slot.folder = folder;
    std::memcpy(slot.name, name.data(), name.size());
    slot.name[name.size()] = '\0';
    slot.live.store(true);
    slot_ = k;
    return;
  }
}

void TemporaryName::Forget() {
  if (slot_ >= 0) slots[slot_].live.store(false);
  slot_ = -1;
}

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveAndExit;
  action.sa_mask = HeldSignals();
  for (int signal : kSignals) {
    struct sigaction before;
    // A signal ignored from the start, as under nohup, stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 &&
        before.sa_handler != SIG_IGN) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

SignalsHeld::SignalsHeld() {
  const sigset_t held = HeldSignals();
  Env::Current().SigProcMask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() {
  Env::Current().SigProcMask(SIG_SETMASK, &before_, nullptr);
}

void RemoveLeftovers(int dir_fd) {
  std::vector<std::string> left;
  ForEachEntry(dir_fd, [&](const char* name) {
    const std::optional<pid_t> maker = MakerOf(name);
    if (maker && !MayBeAlive(*maker)) left.emplace_back(name);
    return true;
  });
  Env& env = Env::Current();
  for (const std::string& name : left) {
    struct stat info;
    if (env.Fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      RemoveFolder(dir_fd, name);
    } else {
      env.Unlinkat(dir_fd, name.c_str(), 0);
    }
  }
}

void RemoveFolder(int dir_fd, const std::string& name) {
  Env& env = Env::Current();
  // Entries removed while the folder is read may hide others: look again.
  for (int pass = 0; pass < 3; ++pass) {
    if (env.Unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) == 0 ||
        (errno != ENOTEMPTY && errno != EEXIST)) {
      return;
    }
    std::optional<PosixFile> folder =
        PosixFile::Openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!folder) return;
    ForEachEntry(folder->fd(), [&](const char* entry) {
      env.Unlinkat(folder->fd(), entry, 0);
      return true;
    });
  }
}

}  // namespace frostle
