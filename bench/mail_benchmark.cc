// SPDX-License-Identifier: MIT
// Times e-mailing slips: 1,000 letters to the test's SMTP server on
// 127.0.0.1 (plain text, aiosmtpd), as frostle-draw --mail sends them,
// the record kept after each, next to a bare libcurl loop handing the same
// messages to the same server on one connection: what the server takes,
// not what we add. Then 20 letters with the printed slip attached.
// Flags: --letters=N.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mail/mail_run.h"
#include "mail/smtp_sender.h"
#include "testing/mail_server.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Clock = std::chrono::steady_clock;

// The letters of a party of count: each giver gives to the next.
std::vector<RunLetter> Party(int count) {
  std::vector<RunLetter> letters;
  for (int k = 0; k < count; ++k) {
    const std::string name = "Giver " + std::to_string(k);
    letters.push_back(
        {{name, "giver" + std::to_string(k) + "@example.org",
          "Giver " + std::to_string((k + 1) % count), "Books and tea", ""},
         false});
  }
  return letters;
}

void Report(const char* what, int letters, Clock::duration took) {
  const double seconds = std::chrono::duration<double>(took).count();
  std::printf("  %-34s %5d letters in %6.2f s: %7.1f a second\n", what, letters,
              seconds, letters / seconds);
}

// Sends letters through our run, the record beside results in dir.
Clock::duration OurRun(const std::vector<RunLetter>& letters,
                       const LetterFrame& frame, const std::string& url,
                       const TempDir& dir) {
  SmtpSettings settings;
  settings.url = url;
  SmtpSender sender(settings);
  const auto start = Clock::now();
  const MailRunResult result =
      SendLetters(letters, frame, sender, dir / "sent-frostled-party.txt");
  const auto took = Clock::now() - start;
  if (!result.AllSent())
    std::printf("  not all sent: %s\n", result.stopped.c_str());
  return took;
}

size_t Read(char* buffer, size_t size, size_t count, void* closure) {
  auto* rest = static_cast<std::string_view*>(closure);
  const size_t given = std::min(size * count, rest->size());
  std::memcpy(buffer, rest->data(), given);
  rest->remove_prefix(given);
  return given;
}

// Hands messages to port with libcurl alone, one handle for all.
Clock::duration BareCurl(const std::vector<ComposedMessage>& messages,
                         int port) {
  CURL* curl = curl_easy_init();
  const std::string url = "smtp://127.0.0.1:" + std::to_string(port);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<olga@example.org>");
  curl_slist* to = curl_slist_append(nullptr, "<giver@example.org>");
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, to);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Read);
  const auto start = Clock::now();
  for (const ComposedMessage& message : messages) {
    std::string_view rest = message.bytes;
    curl_easy_setopt(curl, CURLOPT_READDATA, &rest);
    if (curl_easy_perform(curl) != CURLE_OK) std::printf("  curl failed\n");
  }
  const auto took = Clock::now() - start;
  curl_slist_free_all(to);
  curl_easy_cleanup(curl);
  return took;
}

void Run(int count) {
  const std::vector<RunLetter> letters = Party(count);
  LetterFrame frame{"Olga", "olga@example.org", "Up to 20 EUR", std::nullopt};
  std::vector<ComposedMessage> composed;
  const auto compose_start = Clock::now();
  for (const RunLetter& letter : letters)
    composed.push_back(ComposeLetter(letter.letter, frame));
  Report("composing alone", count, Clock::now() - compose_start);
  {
    TempDir server_dir, dir;
    TestMailServer server(server_dir.path(), {});
    Report("bare libcurl, one connection", count,
           BareCurl(composed, server.port()));
  }
  {
    TempDir server_dir, dir;
    TestMailServer server(server_dir.path(), {});
    Report("ours, the record kept as it goes", count,
           OurRun(letters, frame, server.Url("smtp+plain"), dir));
  }
  frame.slip_paper = Paper{"a4", 595.276, 841.89};
  const std::vector<RunLetter> few(letters.begin(), letters.begin() + 20);
  TempDir server_dir, dir;
  TestMailServer server(server_dir.path(), {});
  Report("ours, the slip attached", 20,
         OurRun(few, frame, server.Url("smtp+plain"), dir));
}

}  // namespace
}  // namespace frostle

int main(int argc, char** argv) {
  int letters = 1000;
  for (int k = 1; k < argc; ++k) {
    if (std::strncmp(argv[k], "--letters=", 10) == 0) {
      letters = std::atoi(argv[k] + 10);
    }
  }
  std::printf("E-mailing %d slips to a local SMTP server (aiosmtpd):\n",
              letters);
  frostle::Run(letters);
}
