// SPDX-License-Identifier: MIT
#ifndef FROSTLE_MAIL_SMTP_SENDER_H_
#define FROSTLE_MAIL_SMTP_SENDER_H_

#include <memory>
#include <string>
#include <string_view>

#include "mail/mail_sender.h"

namespace frostle {

// Where and how to hand messages to an SMTP server.
struct SmtpSettings {
  // smtp://HOST[:PORT] (587 by default; STARTTLS required, never plain
  // text), smtps://HOST[:PORT] (465 by default; TLS from the start), or
  // smtp+plain://HOST[:PORT] (25 by default; plain text, only to this
  // machine: localhost, 127.0.0.1 or [::1]).
  std::string url;
  std::string user;      // "" logs in as nobody (or as ~/.netrc says)
  std::string password;  // never logged, shown or stored
  bool netrc = false;    // take user and password from ~/.netrc if there
  // A file of the authorities that the server's certificate is checked
  // against, instead of the system's.
  std::string ca_file;
  // How long the server may keep silent, in connecting or answering, before
  // the run fails.
  long timeout_seconds = 30;
};

// Why url cannot be an SmtpSettings::url, or "".
std::string WhyNotAServer(std::string_view url);

// The host name of url, which WhyNotAServer() takes, as ~/.netrc names it.
std::string ServerHost(std::string_view url);

// An SMTP connection made with libcurl, kept open across messages. The
// server's certificate is checked, its name too; a server that offers no
// STARTTLS on smtp:// is refused, never written to in plain text.
class SmtpSender : public MailSender {
 public:
  // For settings, whose url WhyNotAServer() takes; connects at the first
  // message.
  explicit SmtpSender(const SmtpSettings& settings);
  SmtpSender(const SmtpSender&) = delete;
  SmtpSender& operator=(const SmtpSender&) = delete;
  ~SmtpSender() override;

  Delivery Send(std::string_view from, std::string_view to,
                std::string_view message) override;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace frostle

#endif  // FROSTLE_MAIL_SMTP_SENDER_H_
