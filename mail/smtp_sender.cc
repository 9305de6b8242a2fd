// SPDX-License-Identifier: MIT
#include "mail/smtp_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "names/quote.h"

namespace frostle {
namespace {

// A server named by an SmtpSettings::url, as libcurl is to reach it.
struct Server {
  std::string url;  // smtp:// or smtps://, with the port
  // Sent without TLS; ServerOf() lets this be true only for hosts on this machine.
  bool plain = false;
};

// Frees a parsed URL, and what libcurl handed out of it.
struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The part of url, or "" when it has none.
std::string Part(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  // A part that is missing and one that cannot be read both come out as "", which ServerOf() then
  // treats as not given.
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK) return "";
  std::string text(value);
  // curl_url_get() hands over a string of libcurl's own allocation, which only curl_free() may
  // release.
  curl_free(value);
  return text;
}

// The server of url, or nullopt with why not in error; host, if given,
// becomes its host name.
std::optional<Server> ServerOf(std::string_view url, std::string& error,
                               std::string* host_name = nullptr) {
  std::string text(url);
  bool plain = false;
  if (text.starts_with("smtp+plain://")) {
    text.replace(0, 10, "smtp");
    plain = true;
  }
  const std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
  // The flag lets schemes through that libcurl does not support, so that they meet the scheme
  // check below and its more fitting message.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(),
                              CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    error = "not a URL: give smtp://HOST[:PORT] or smtps://HOST[:PORT]";
    return std::nullopt;
  }
  const std::string scheme = Part(parsed.get(), CURLUPART_SCHEME);
  const std::string host = Part(parsed.get(), CURLUPART_HOST);
  // A user name in the URL is refused; the login comes from the other fields of SmtpSettings.
  if ((scheme != "smtp" && scheme != "smtps") || host.empty() ||
      !Part(parsed.get(), CURLUPART_USER).empty()) {
    error = "give smtp://HOST[:PORT] (STARTTLS) or smtps://HOST[:PORT] (TLS)";
    return std::nullopt;
  }
  // The parsed host is compared, not the text of the URL. libcurl keeps the brackets of an IPv6
  // address, hence "[::1]".
  if (plain && host != "localhost" && host != "127.0.0.1" && host != "[::1]") {
    error =
        "plain text (smtp+plain://) goes only to this machine: "
        "localhost, 127.0.0.1 or [::1]";
    return std::nullopt;
  }
  if (host_name != nullptr) *host_name = host;
  std::string port = Part(parsed.get(), CURLUPART_PORT);
  if (port.empty()) port = plain ? "25" : scheme == "smtp" ? "587" : "465";
  return Server{scheme + "://" + host + ":" + port, plain};
}

// Hands libcurl the message, a piece at a time.
size_t ReadMessage(char* buffer, size_t size, size_t count,
                   void* closure) noexcept {
  auto* rest = static_cast<std::string_view*>(closure);
  // A message of 10 bytes read into a buffer of 8 goes as 8, then 2, then 0, and 0 tells libcurl
  // that the message is over.
  const size_t given = std::min(size * count, rest->size());
  std::memcpy(buffer, rest->data(), given);
  rest->remove_prefix(given);
  return given;
}

// Keeps the server's first refusal (4xx or 5xx) of a message, for its
// reason. An answer that cannot be kept ends the transfer.
size_t KeepAnswer(char* data, size_t size, size_t count,
                  void* closure) noexcept {
  try {
    std::string& answer = *static_cast<std::string*>(closure);
    // data has no terminating null, so its length is size * count. "250 OK" is passed over; "550
    // No such mailbox" is kept without its line end, and later refusals then find answer taken.
    const bool refusal = size * count > 0 && (*data == '4' || *data == '5');
    if (answer.empty() && refusal) {
      answer.assign(data, size * count);
      while (!answer.empty() &&
             (answer.back() == '\n' || answer.back() == '\r')) {
        answer.pop_back();
      }
    }
    return size * count;
  } catch (...) {
    return 0;
  }
}

void InitOnce() {
  static std::once_flag once;
  // If the function throws, the flag stays unset and the next SmtpSender tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::bad_alloc();
    }
  });
}

}  // namespace

// The easy handle kept across messages, and what it was last told.
struct SmtpSender::Handle {
  CURL* curl = nullptr;
  // libcurl holds the addresses of error and answer for as long as the handle lives, so a Handle
  // must stay where it was made; SmtpSender keeps it behind a pointer.
  char error[CURL_ERROR_SIZE] = {};
  std::string answer;
  // Runs before the members are destroyed, so error and answer are still there while libcurl
  // closes the connection. A null curl is ignored.
  ~Handle() { curl_easy_cleanup(curl); }
};

std::string WhyNotAServer(std::string_view url) {
  std::string error;
  ServerOf(url, error);
  return error;
}

std::string ServerHost(std::string_view url) {
  std::string error, host;
  // host stays "" when the url is refused, as ServerOf() sets it only after its checks.
  ServerOf(url, error, &host);
  return host;
}

SmtpSender::SmtpSender(const SmtpSettings& settings)
    : handle_(std::make_unique<Handle>()) {
  InitOnce();
  std::string error;
  const std::optional<Server> server = ServerOf(settings.url, error);
  handle_->curl = curl_easy_init();
  // The url has passed WhyNotAServer() by contract, which leaves a lack of memory as the cause.
  if (!server || handle_->curl == nullptr) throw std::bad_alloc();
  CURL* curl = handle_->curl;
  // libcurl copies its string options, so server and settings need not outlive the constructor.
  curl_easy_setopt(curl, CURLOPT_URL, server->url.c_str());
  // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, where
  // CURLUSESSL_TRY would go on in plain text.
  curl_easy_setopt(curl, CURLOPT_USE_SSL,
                   server->plain ? CURLUSESSL_NONE : CURLUSESSL_ALL);
  if (!settings.ca_file.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, settings.ca_file.c_str());
  }
  if (!settings.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
  }
  if (!settings.password.empty()) {
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
  }
  if (settings.netrc) {
    curl_easy_setopt(curl, CURLOPT_NETRC,
                     static_cast<long>(CURL_NETRC_OPTIONAL));
  }
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                   settings.timeout_seconds);
  // Less than one byte a second for timeout_seconds ends the transfer, which covers a stall in the
  // midst of a message; the two timeouts above cover connecting and waiting for an answer.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle_->error);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &KeepAnswer);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &handle_->answer);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadMessage);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
}

// Defined here because the unique_ptr needs the complete Handle to delete it.
SmtpSender::~SmtpSender() = default;

Delivery SmtpSender::Send(std::string_view from, std::string_view to,
                          std::string_view message) {
  CURL* curl = handle_->curl;
  const std::string mail_from = "<" + std::string(from) + ">";
  const std::string rcpt = "<" + std::string(to) + ">";
  curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());
  if (recipients == nullptr) throw std::bad_alloc();
  // ReadMessage() shortens this view as it goes, while message keeps the full size.
  std::string_view rest = message;
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mail_from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READDATA, &rest);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                   static_cast<curl_off_t>(message.size()));
  // The handle is reused, so what the last letter left behind must not become the reason for this
  // one.
  handle_->error[0] = '\0';
  handle_->answer.clear();
  const CURLcode result = curl_easy_perform(curl);
  // libcurl keeps a pointer to the list, not a copy, so the list may be freed only after the
  // transfer and once the handle has let go of it.
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
  curl_slist_free_all(recipients);
  if (result == CURLE_OK) return {};
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  const std::string said =
      handle_->error[0] != '\0' ? handle_->error : curl_easy_strerror(result);
  // Refused at the recipient or at the end of the message: this letter's
  // failure. Anything else would fail for every letter.
  const bool this_letter =
      code >= 400 && code < 600 &&
      ((result == CURLE_SEND_ERROR && said.starts_with("RCPT")) ||
       result == CURLE_WEIRD_SERVER_REPLY);
  // A 550 at the recipient gives kRefused and a 450 there kLater. A refused login is kBroken
  // although its code is 5xx too, because its result is neither of the two above.
  Delivery delivery;
  delivery.outcome = !this_letter  ? Delivery::Outcome::kBroken
                     : code >= 500 ? Delivery::Outcome::kRefused
                                   : Delivery::Outcome::kLater;
  delivery.reason = said;
  // Other failures keep libcurl's own text, since a failure to connect, say, has no server answer
  // to quote.
  if (this_letter && !handle_->answer.empty()) {
    delivery.reason = "the server answered " + Quoted(handle_->answer);
  }
  return delivery;
}

}  // namespace frostle
