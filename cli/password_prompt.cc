// SPDX-License-Identifier: MIT
#include "cli/password_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "draw/names_file.h"
#include "names/quote.h"

namespace frostle {
namespace {

// The whole of the file at path, or "" when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
  std::optional<NamesFile> file = OpenNamesFile(path);
  if (!file) return "";
  std::string text;
  char buffer[4096];
  // A result of zero or less ends the loop, so a failure part way returns what was read before it.
  for (ssize_t got; (got = file->file().Read(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

// Closes the terminal, with its echo as it was, when it goes.
class Terminal {
 public:
  // /dev/tty is the controlling terminal, so the prompt works even when standard input or output
  // is redirected.
  Terminal() : fd_(open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {
    if (fd_ >= 0 && tcgetattr(fd_, &before_) != 0) Close();
  }
  ~Terminal() { Close(); }

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Stops echoing what is typed, until closed.
  void Hide() {
    // Changes a copy, as Close needs before_ untouched to put the terminal back.
    termios hidden = before_;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The newline that ends the password is still echoed, so later output starts on a fresh line.
    hidden.c_lflag |= ECHONL;
    // TCSAFLUSH also drops input not yet read, so keys hit before this do not become part of the
    // password.
    tcsetattr(fd_, TCSAFLUSH, &hidden);
  }

 private:
  void Close() {
    if (fd_ < 0) return;
    tcsetattr(fd_, TCSAFLUSH, &before_);
    close(fd_);
    fd_ = -1;
  }

  int fd_;
  termios before_{};
};

}  // namespace

bool NetrcKnows(std::string_view host) {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return false;
  // A file that cannot be read gives no words, and so false.
  std::istringstream words(ReadSmallFile(std::string(home) + "/.netrc"));
  std::string word, previous;
  while (words >> word) {
    // The host counts just after "machine": in "machine a.org login b.org", b.org follows "login"
    // and is no match.
    if (word == "default" || (previous == "machine" && word == host)) {
      return true;
    }
    previous = word;
  }
  return false;
}

std::optional<std::string> AskPassword(const std::string& user,
                                       const std::string& host) {
  Terminal terminal;
  if (!terminal.is_open()) return std::nullopt;
  const std::string prompt = "frostle-draw: password of " + Quoted(user) +
                             " at " + Quoted(host) + ": ";
  if (write(terminal.fd(), prompt.data(), prompt.size()) < 0) {
    return std::nullopt;
  }
  terminal.Hide();
  // Enter alone gives an empty password, which is not the nullopt of a missing terminal. On return
  // the destructor of terminal brings the echo back.
  std::string password;
  char c;
  while (read(terminal.fd(), &c, 1) == 1 && c != '\n') password += c;
  return password;
}

}  // namespace frostle
