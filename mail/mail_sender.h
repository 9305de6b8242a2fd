// SPDX-License-Identifier: MIT
#ifndef FROSTLE_MAIL_MAIL_SENDER_H_
#define FROSTLE_MAIL_MAIL_SENDER_H_

#include <string>
#include <string_view>

namespace frostle {

// How handing one message over went.
struct Delivery {
  enum class Outcome {
    kSent,     // accepted for delivery
    kRefused,  // refused for this recipient or message: try others
    kLater,    // refused for now (busy, try again later): try others
    kBroken,   // the way out failed (connection, TLS, login, timeout):
               // sending more makes no sense
  };
  Outcome outcome = Outcome::kSent;
  // Why not sent, as the server or program said it; never the message.
  std::string reason;
};

// Hands messages over for delivery, one at a time, on whatever thread calls
// it (one at a time).
class MailSender {
 public:
  virtual ~MailSender() = default;

  // Hands message (RFC 5322, lines ended with CR LF) from the address from
  // to the address to. Never throws for a refusal: says it.
  virtual Delivery Send(std::string_view from, std::string_view to,
                        std::string_view message) = 0;
};

}  // namespace frostle

#endif  // FROSTLE_MAIL_MAIL_SENDER_H_
