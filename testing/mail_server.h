// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_MAIL_SERVER_H_
#define FROSTLE_TESTING_MAIL_SERVER_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace frostle {

// A test authority and a server certificate that it signed for localhost
// and 127.0.0.1, made with openssl in a folder; and an authority that
// signed nothing.
struct TestCertificates {
  std::string authority;        // the authority's certificate, PEM
  std::string certificate;      // the server's certificate, PEM
  std::string key;              // the server's key, PEM
  std::string other_authority;  // an authority that did not sign it

  // Makes them in folder. Throws std::runtime_error when openssl fails.
  static TestCertificates MakeIn(const std::string& folder);
};

// How the test server behaves.
struct MailServerOptions {
  std::string tls = "none";  // "none", "starttls" (required) or "implicit"
  std::string auth;          // "USER:PASSWORD" required to send, or ""
  std::vector<std::string> refuse;  // addresses refused with 550
  int drop_after = -1;   // drops the connection after this many messages
  int stall_after = -1;  // stops answering after this many messages
  int delay_ms = 0;      // waits this long before accepting each message
};

// A real SMTP server on 127.0.0.1 for one test: testing/mail_server.py run
// by Debian's /usr/bin/python3 with aiosmtpd, keeping each message in a
// folder. Ready when constructed (it has said its port); stopped when
// destroyed.
class TestMailServer {
 public:
  // Keeps messages in folder; certificates for the TLS modes. Throws
  // std::runtime_error when the server does not start.
  TestMailServer(const std::string& folder, const MailServerOptions& options,
                 const TestCertificates* certificates = nullptr);
  TestMailServer(const TestMailServer&) = delete;
  TestMailServer& operator=(const TestMailServer&) = delete;
  ~TestMailServer();

  int port() const { return port_; }

  // scheme://127.0.0.1:PORT ("smtp", "smtps", "smtp+plain").
  std::string Url(const std::string& scheme) const;

  // The paths of the messages kept so far, in the order they came.
  std::vector<std::string> Messages() const;

  // The envelope of each message kept, in order: MAIL FROM, then the RCPT
  // TOs, one a line.
  std::vector<std::string> Envelopes() const;

 private:
  std::string folder_;
  pid_t child_ = -1;
  int input_ = -1;  // the server's standard input: it ends when closed
  int port_ = 0;
};

// What mail_check.py reads in each of the messages at paths, one after the
// other; each attachment's bytes go to PATH.1, PATH.2...
std::string CheckedMessages(const std::vector<std::string>& paths);

// The output of argv run (found on PATH), and its exit status in status.
std::string Output(const std::vector<std::string>& argv, int* status = nullptr);

}  // namespace frostle

#endif  // FROSTLE_TESTING_MAIL_SERVER_H_
