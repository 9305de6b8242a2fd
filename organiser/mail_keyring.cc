// SPDX-License-Identifier: MIT
#include "organiser/mail_keyring.h"

#include <libsecret/secret.h>

#include <memory>

namespace frostle {
namespace {

// Looks up, stores and clears mail passwords through libsecret's blocking calls, all under the one
// static schema built here and with the same two attributes, server and user. Each call passes
// those attributes as name and value pairs ended by a nullptr, then hands its GError to a
// unique_ptr, which frees it on every way out. Only storing reports a failure to the caller: a
// failed lookup reads as "", and a failed clear is dropped.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.frostle.Organiser.MailServer",
      SECRET_SCHEMA_NONE,
      {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// unique_ptr skips its deleter for null, so a call that set no error frees nothing.
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

std::string KeptPassword(const std::string& server, const std::string& user) {
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error,
                                             "server", server.c_str(), "user",
                                             user.c_str(), nullptr);
  std::unique_ptr<GError, ErrorFree> failed(error);
  // Null stands for no match and for a failed lookup alike, so the caller cannot tell them apart.
  if (found == nullptr) return "";
  // Copied before the next line, which wipes and frees libsecret's buffer.
  std::string password = found;
  secret_password_free(found);
  return password;
}

std::string KeepPassword(const std::string& server, const std::string& user,
                         const std::string& password) {
  // Only for people who browse the keyring; lookups go by the attributes, not by this text.
  const std::string label = "Secret Santa mail: " + user + " at " + server;
  GError* error = nullptr;
  secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                             password.c_str(), nullptr, &error, "server",
                             server.c_str(), "user", user.c_str(), nullptr);
  std::unique_ptr<GError, ErrorFree> failed(error);
  return failed ? std::string("The keyring did not keep the password: ") +
                      failed->message
                : "";
}

void ForgetPassword(const std::string& server, const std::string& user) {
  GError* error = nullptr;
  secret_password_clear_sync(Schema(), nullptr, &error, "server",
                             server.c_str(), "user", user.c_str(), nullptr);
  std::unique_ptr<GError, ErrorFree> failed(error);
}

}  // namespace frostle
