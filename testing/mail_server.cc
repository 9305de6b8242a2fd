// SPDX-License-Identifier: MIT
#include "testing/mail_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "testing/test_util.h"

// Runs other programs for the tests and builds two things on that: short-lived certificates made
// by openssl, and an SMTP server in a child process. One helper spawns each child and connects its
// pipes. Output() reads a child until its output ends and then reaps it, while the server lives as
// long as its object: it gives its port on its first line of output and ends when its standard
// input closes. The messages it keeps reach the tests as files in its folder, which is listed anew
// at each call.
extern char** environ;

namespace frostle {
namespace {

// Debian's Python, which has aiosmtpd; not whichever python3 PATH finds.
constexpr char kPython[] = "/usr/bin/python3";

// Starts argv with its standard input from input and its standard output
// into output (each -1 to keep the test's), its standard error into the
// file errors; returns its process.
pid_t Start(const std::vector<std::string>& argv, int input, int output,
            const std::string& errors = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  // The copies made at 0 and 1 lack the close-on-exec flag and stay open in the program, while
  // pipe ends opened with O_CLOEXEC close by themselves.
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
  std::vector<char*> args;
  // The pointers lead into argv's own strings, so argv must stay unchanged until the spawn
  // returns. posix_spawnp finds the end of the list by the null pointer.
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  const int error =
      posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("Cannot run " + argv[0]);
  return child;
}

// Everything that can be read from fd, until its end.
std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  // A read of 0 bytes means that no write end is open any more. A read interrupted by a signal is
  // tried again; after another error the text so far is returned.
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
    if (got < 0 && errno != EINTR) break;
  }
  return text;
}

// The files in folder whose names end with suffix, sorted.
std::vector<std::string> FilesEndingWith(const std::string& folder,
                                         const std::string& suffix) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (path.ends_with(suffix)) paths.push_back(path);
  }
  // A directory is listed in no set order. Paths are compared as text, so "10.eml" would come
  // before "2.eml": arrival order rests on the names the server picks.
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

std::string Output(const std::vector<std::string>& argv, int* status) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const pid_t child = Start(argv, -1, out[1]);
  // The test's own copy of the write end must go, or ReadToEnd() would wait for ever for the end.
  close(out[1]);
  std::string text = ReadToEnd(out[0]);
  close(out[0]);
  int ended = 0;
  // Waiting comes after reading: a child with more to say than the pipe holds would block on its
  // write and not exit.
  waitpid(child, &ended, 0);
  // A child that exits with 3 gives 3; one ended by a signal has no exit status and gives -1.
  if (status != nullptr) *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
  return text;
}

TestCertificates TestCertificates::MakeIn(const std::string& folder) {
  const std::string dir = folder + "/";
  const auto run = [](const std::vector<std::string>& argv) {
    int status = 0;
    Output(argv, &status);
    if (status != 0) throw std::runtime_error("openssl failed: " + argv[1]);
  };
  // Shared by the authorities and the server's request. -nodes leaves the keys unencrypted, so
  // that openssl asks for no passphrase.
  const std::vector<std::string> ec = {
      "-newkey", "ec",    "-pkeyopt", "ec_paramgen_curve:prime256v1",
      "-nodes",  "-days", "2"};
  for (const std::string name : {"ca", "other-ca"}) {
    std::vector<std::string> argv = {"openssl", "req", "-x509"};
    argv.insert(argv.end(), ec.begin(), ec.end());
    argv.insert(argv.end(), {"-keyout", dir + name + ".key", "-out",
                             dir + name + ".pem", "-subj", "/CN=Test " + name});
    run(argv);
  }
  std::vector<std::string> request = {"openssl", "req"};
  request.insert(request.end(), ec.begin(), ec.end());
  request.insert(request.end(), {"-keyout", dir + "server.key", "-out",
                                 dir + "server.csr", "-subj", "/CN=localhost"});
  run(request);
  // The names go in through a file of extensions because "openssl x509 -req" does not take them
  // from the request by itself.
  WriteFileBytes(dir + "server.ext",
                 "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
  run({"openssl", "x509", "-req", "-in", dir + "server.csr", "-CA",
       dir + "ca.pem", "-CAkey", dir + "ca.key", "-CAcreateserial", "-days",
       "2", "-extfile", dir + "server.ext", "-out", dir + "server.pem"});
  return {dir + "ca.pem", dir + "server.pem", dir + "server.key",
          dir + "other-ca.pem"};
}

TestMailServer::TestMailServer(const std::string& folder,
                               const MailServerOptions& options,
                               const TestCertificates* certificates)
    : folder_(folder) {
  std::vector<std::string> argv = {
      kPython, FROSTLE_MAIL_SERVER, "--folder", folder, "--tls", options.tls};
  if (certificates != nullptr) {
    argv.insert(argv.end(), {"--cert", certificates->certificate, "--key",
                             certificates->key});
  }
  if (!options.auth.empty()) argv.insert(argv.end(), {"--auth", options.auth});
  for (const std::string& refused : options.refuse)
    argv.insert(argv.end(), {"--refuse", refused});
  // 0 is a real limit here and is passed on; only a negative number leaves the option out.
  if (options.drop_after >= 0)
    argv.insert(argv.end(),
                {"--drop-after", std::to_string(options.drop_after)});
  if (options.stall_after >= 0) {
    argv.insert(argv.end(),
                {"--stall-after", std::to_string(options.stall_after)});
  }
  if (options.delay_ms > 0) {
    argv.insert(argv.end(), {"--delay-ms", std::to_string(options.delay_ms)});
  }
  int input[2], output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe");
  }
  child_ = Start(argv, input[0], output[1], folder + "/server.log");
  // The server now holds its own copies. With output[1] still open here, the loop below would hang
  // if the server died before giving its port.
  close(input[0]);
  close(output[1]);
  input_ = input[1];
  // The server says its port once it listens.
  std::string said;
  // Reads byte by byte so as to stop at the newline; waiting for the end would last as long as the
  // server does. "port 2525" leaves 2525 in port_.
  char c;
  while (read(output[0], &c, 1) == 1 && c != '\n') said += c;
  close(output[0]);
  if (!said.starts_with("port ")) {
    throw std::runtime_error("The mail server did not start: " +
                             ReadFileBytes(folder + "/server.log"));
  }
  port_ = std::stoi(said.substr(5));
}

TestMailServer::~TestMailServer() {
  // Closing comes first, since the server runs until its input ends; waitpid before it would hang.
  // O_CLOEXEC keeps other children from holding this end open.
  close(input_);
  int status = 0;
  waitpid(child_, &status, 0);
}

std::string TestMailServer::Url(const std::string& scheme) const {
  return scheme + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> TestMailServer::Messages() const {
  return FilesEndingWith(folder_, ".eml");
}

std::vector<std::string> TestMailServer::Envelopes() const {
  std::vector<std::string> envelopes;
  for (const std::string& path : FilesEndingWith(folder_, ".env"))
    envelopes.push_back(ReadFileBytes(path));
  return envelopes;
}

// The script's exit status is not asked for, so callers have only the text to judge by.
std::string CheckedMessages(const std::vector<std::string>& paths) {
  std::vector<std::string> argv = {kPython, FROSTLE_MAIL_CHECK};
  argv.insert(argv.end(), paths.begin(), paths.end());
  return Output(argv);
}

}  // namespace frostle
