// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_MAIL_KEYRING_H_
#define FROSTLE_ORGANISER_MAIL_KEYRING_H_

#include <string>

namespace frostle {

// The passwords of mail servers in the desktop's keyring (the Secret
// Service, through libsecret), under a schema of the organiser's own,
// org.frostle.Organiser.MailServer, by server and user. Never in a file of
// ours. Each call waits for the keyring, which may ask the user to unlock
// it.

// The password kept for user at server, or "" when none is kept or there
// is no keyring.
std::string KeptPassword(const std::string& server, const std::string& user);

// Keeps password for user at server, replacing the one kept: "" or why not.
std::string KeepPassword(const std::string& server, const std::string& user,
                         const std::string& password);

// Forgets the password kept for user at server, if any.
void ForgetPassword(const std::string& server, const std::string& user);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_MAIL_KEYRING_H_
