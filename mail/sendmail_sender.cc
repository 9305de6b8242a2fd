// SPDX-License-Identifier: MIT
#include "mail/sendmail_sender.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "names/quote.h"

// Delivers a message by running a local sendmail-like program for each one. Send() starts it with
// the message on its standard input and its standard error on a pipe, Exchange() serves both until
// the program closes its errors, and Ended() turns the exit status and the first line of complaint
// into a Delivery. The program inherits this process's environment through environ.
extern char** environ;

namespace frostle {
namespace {

constexpr int kTempFail = 75;  // EX_TEMPFAIL: try again later

// Closes a descriptor when it goes.
struct Descriptor {
  // Owned by this object alone: a copy would close the same number twice, so pass it by reference
  // as Exchange() does.
  int fd = -1;
  ~Descriptor() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

// message with each CR LF as LF, as a local program takes it.
std::string WithLineFeeds(std::string_view message) {
  std::string text;
  text.reserve(message.size());
  for (size_t k = 0; k < message.size(); ++k) {
    // Drops a CR only right before an LF: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (message[k] == '\r' && k + 1 < message.size() && message[k + 1] == '\n')
      continue;
    text += message[k];
  }
  return text;
}

// Writes text to input and reads what comes from errors until both are
// done; returns what came, at most its first line.
std::string Exchange(Descriptor& input, Descriptor& errors,
                     std::string_view text) {
  std::string said;
  while (errors.fd >= 0) {
    pollfd fds[2] = {{errors.fd, POLLIN, 0}, {input.fd, POLLOUT, 0}};
    // Watches both ends at once. Writing everything first could lock up with a program that waits
    // for its errors to be read. Once input is closed, only the first entry is polled.
    if (poll(fds, input.fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (input.fd >= 0 && fds[1].revents != 0) {
      const ssize_t put =
          send(input.fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put > 0) text.remove_prefix(static_cast<size_t>(put));
      if ((put < 0 && errno != EAGAIN && errno != EINTR) || text.empty())
        input.Close();
    }
    if (fds[0].revents != 0) {
      char buffer[512];
      const ssize_t got = read(errors.fd, buffer, sizeof buffer);
      if (got <= 0 && !(got < 0 && errno == EINTR)) errors.Close();
      // Stops keeping output at 4096 bytes or a little more but goes on reading, so a talkative
      // program never blocks on a full pipe.
      if (got > 0 && said.size() < 4096) said.append(buffer, got);
    }
  }
  said = said.substr(0, said.find('\n'));
  return said;
}

// How the program at path went, which ended with status having said said.
Delivery Ended(const std::string& path, int status, const std::string& said) {
  // The empty Delivery means kSent without a reason.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  std::string reason =
      Quoted(path) +
      (WIFEXITED(status)
           ? " ended with status " + std::to_string(WEXITSTATUS(status))
           : " was killed");
  if (!said.empty()) reason += ": " + Quoted(said);
  // Only status 75 is worth a later try; other statuses and death by a signal count as refused,
  // and the run may go on.
  const bool later = WIFEXITED(status) && WEXITSTATUS(status) == kTempFail;
  return {later ? Delivery::Outcome::kLater : Delivery::Outcome::kRefused,
          reason};
}

}  // namespace

Delivery SendmailSender::Send(std::string_view from, std::string_view to,
                              std::string_view message) {
  int input_pair[2], error_pipe[2];
  // A socket pair rather than a pipe, because send() and its flags work on sockets only.
  // Close-on-exec keeps the spare ends out of the program; the copies made by adddup2 stay open in
  // it.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_pair) != 0) {
    return {Delivery::Outcome::kBroken, std::strerror(errno)};
  }
  Descriptor input{input_pair[0]}, child_input{input_pair[1]};
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    return {Delivery::Outcome::kBroken, std::strerror(errno)};
  }
  Descriptor errors{error_pipe[0]}, child_errors{error_pipe[1]};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_input.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, child_errors.fd, STDERR_FILENO);
  // Copies, since a string_view need not end in a zero byte as argv requires; they must outlive
  // the spawn.
  const std::string sender(from), recipient(to);
  // "-oi" keeps a line with a single dot from ending the message, "-f" sets the envelope's sender,
  // and "--" stops a recipient that begins with '-' from being read as an option.
  std::vector<char*> argv{const_cast<char*>(path_.c_str()),
                          const_cast<char*>("-oi"),
                          const_cast<char*>("-f"),
                          const_cast<char*>(sender.c_str()),
                          const_cast<char*>("--"),
                          const_cast<char*>(recipient.c_str()),
                          nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, path_.c_str(), &actions, nullptr,
                                  argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  child_input.Close();
  // Must come before Exchange(): while this process holds a writing end, the error pipe never
  // reports its end and the loop would not finish.
  child_errors.Close();
  if (spawned != 0) {
    // posix_spawn() returns the error number itself and need not set errno.
    return {Delivery::Outcome::kBroken,
            "Cannot run " + Quoted(path_) + ": " + std::strerror(spawned)};
  }
  const std::string said = Exchange(input, errors, WithLineFeeds(message));
  int status = 0;
  // Collects the ended program so that no zombie stays behind, trying again when a signal
  // interrupts the wait.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return Ended(path_, status, said);
}

}  // namespace frostle
