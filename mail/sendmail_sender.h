// SPDX-License-Identifier: MIT
#ifndef FROSTLE_MAIL_SENDMAIL_SENDER_H_
#define FROSTLE_MAIL_SENDMAIL_SENDER_H_

#include <string>
#include <string_view>

#include "mail/mail_sender.h"

namespace frostle {

// Where the system's sendmail usually is.
inline constexpr char kSendmailPath[] = "/usr/sbin/sendmail";

// Hands each message to the system's sendmail program: PATH -oi -f FROM --
// TO, the message on its standard input with LF line ends. Exit status 0
// is sent, 75 (EX_TEMPFAIL) later, any other a refusal; a program that
// cannot be started is a broken way out.
class SendmailSender : public MailSender {
 public:
  explicit SendmailSender(std::string path = kSendmailPath)
      : path_(std::move(path)) {}

  Delivery Send(std::string_view from, std::string_view to,
                std::string_view message) override;

 private:
  std::string path_;
};

}  // namespace frostle

#endif  // FROSTLE_MAIL_SENDMAIL_SENDER_H_
