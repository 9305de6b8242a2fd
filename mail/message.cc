// SPDX-License-Identifier: MIT
#include "mail/message.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <stdexcept>

#include "draw/env.h"
#include "mail/slip_attachment.h"
#include "names/quote.h"

namespace frostle {
namespace {

// Turns a giver's letter into the bytes of a complete e-mail. ComposeLetter() makes a random
// Message-ID, writes the header lines, then adds the text in base64, either alone or as the first
// part of a multipart message with the PDF slip behind it. Names, wishes and notes pass through
// ShownAsUtf8() on their way into the text, and names in the header through EncodedPhrase(), so
// stray bytes and line ends cannot break the message's structure. Addresses are written as they
// are, which is why they must pass WhyNotAnAddress() first.
constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD
// A name holding one of these cannot stand bare in an address header: a comma, for one, would end
// the mailbox and begin the next.
constexpr std::string_view kSpecials = "()<>[]:;@\\,.\"";

// bytes in base64, in lines of 76 characters, each ended with CR LF.
std::string Base64Lines(std::string_view bytes) {
  gchar* encoded = g_base64_encode(
      reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  // Looks into encoded without copying, so g_free() has to wait until the loop is done.
  const std::string_view all(encoded);
  std::string lines;
  // 57 bytes fill one line exactly; 58 give 80 characters, a line of 76 and one of 4. Empty bytes
  // give no line at all.
  for (size_t at = 0; at < all.size(); at += 76) {
    lines += all.substr(at, 76);
    lines += "\r\n";
  }
  g_free(encoded);
  return lines;
}

// One encoded word of text, which is UTF-8.
std::string EncodedWord(std::string_view text) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(text.data()),
                                   text.size());
  std::string word = std::string("=?UTF-8?B?") + encoded + "?=";
  g_free(encoded);
  return word;
}

// size bytes of the Env's random source as hex digits.
std::string RandomHex(size_t size) {
  unsigned char bytes[32];
  // More than 32 bytes cannot be had: a larger size is cut without a word. The callers ask for 16
  // and 12, which give 32 and 24 digits.
  size = std::min(size, sizeof bytes);
  for (size_t got = 0; got < size;) {
    // May deliver fewer bytes than asked for, so each round goes on where the last one ended; an
    // interrupted call is simply tried again.
    const ssize_t read = Env::Current().GetRandom(bytes + got, size - got, 0);
    if (read < 0 && errno != EINTR) {
      throw std::runtime_error("Cannot make a Message-ID: no random bytes");
    }
    if (read > 0) got += static_cast<size_t>(read);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t k = 0; k < size; ++k) {
    // High half first: the byte 0x3a becomes "3a".
    hex += kHex[bytes[k] >> 4];
    hex += kHex[bytes[k] & 15];
  }
  return hex;
}

// Now, by the Env's clock, as RFC 5322 writes a date, in UTC.
std::string DateNow() {
  struct timespec now {};
  Env::Current().ClockGettime(CLOCK_REALTIME, &now);
  struct tm utc {};
  // UTC is what makes the fixed "+0000" below true.
  gmtime_r(&now.tv_sec, &utc);
  // Fixed English names, as the format demands, whatever the locale. Sunday and January come first
  // because tm_wday and tm_mon count from 0 there.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed",
                                          "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                            "May", "Jun", "Jul", "Aug",
                                            "Sep", "Oct", "Nov", "Dec"};
  char date[64];
  std::snprintf(date, sizeof date, "%s, %d %s %d %02d:%02d:%02d +0000",
                kDays[utc.tm_wday], utc.tm_mday, kMonths[utc.tm_mon],
                utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return date;
}

// "Name <address>", or the address alone without a name.
std::string Mailbox(std::string_view name, std::string_view address) {
  if (name.empty()) return std::string(address);
  return EncodedPhrase(name) + " <" + std::string(address) + ">";
}

// The head of a message, up to its content's type.
std::string Head(const Letter& letter, const LetterFrame& frame,
                 const std::string& id) {
  // Ends after a header line without the blank line that closes the header, so the caller can add
  // the content's type. The receiver must never be put in here, where mail programs show it in
  // lists.
  return "From: " + Mailbox(frame.from_name, frame.from_address) + "\r\n" +
         "To: " + Mailbox(letter.giver, letter.address) + "\r\n" +
         "Subject: " + std::string(kLetterSubject) + "\r\n" +
         "Date: " + DateNow() + "\r\n" + "Message-ID: " + id + "\r\n" +
         "MIME-Version: 1.0\r\n";
}

constexpr std::string_view kTextPart =
    "Content-Type: text/plain; charset=UTF-8\r\n"
    "Content-Transfer-Encoding: base64\r\n";

}  // namespace

std::string LetterText(const Letter& letter, const LetterFrame& frame) {
  // Built with bare line feeds and turned to CR LF only at the end: ShownAsUtf8() would replace a
  // CR, so it has to run on the values before that step.
  std::string text = "Hello " + ShownAsUtf8(letter.giver) + ",\n\n" +
                     "you are the Secret Santa of " +
                     ShownAsUtf8(letter.receiver) + "!\n";
  if (!letter.wishes.empty()) {
    text += "\nTheir wishes: " + ShownAsUtf8(letter.wishes) + "\n";
  }
  if (!frame.note.empty()) text += "\n" + ShownAsUtf8(frame.note) + "\n";
  if (frame.slip_paper) {
    text += "\nYour slip is attached, ready to print and fold.\n";
  }
  text += "\nKeep it a secret! This letter went to you alone.\n";
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

std::string ShownAsUtf8(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const size_t length = Utf8Length(text);
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (length == 0 || (first < 0x20 && first != '\n') || first == 0x7f) {
      shown += kReplacement;
      // Drops a single byte, so that the next is judged afresh: "B\xe9rt" loses only the \xe9 and
      // keeps "rt".
      text.remove_prefix(1);
      continue;
    }
    shown += text.substr(0, length);
    text.remove_prefix(length);
  }
  return shown;
}

std::string EncodedPhrase(std::string_view text) {
  const bool plain =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // Bytes from 0x80 up fail this test whether char is signed or not. A space fails too, so
        // "Anna Smith" is encoded.
        return c > 0x20 && c < 0x7f && kSpecials.find(c) == kSpecials.npos;
      });
  if (plain) return std::string(text);
  // A line end in a name is a control character as any other.
  std::string utf8 = ShownAsUtf8(text);
  std::replace(utf8.begin(), utf8.end(), '\n', ' ');
  std::string_view rest = utf8;
  std::string phrase;
  // 45 bytes make 60 characters of base64: with "=?UTF-8?B?" and "?=", 72.
  while (!rest.empty()) {
    size_t size = 0;
    while (size < rest.size()) {
      // Never 0 here, because ShownAsUtf8() has replaced whatever is not UTF-8; a 0 would keep
      // this loop from ending. Whole characters only are taken: of two-byte ones 22 fit, 44 bytes,
      // as a 23rd would make 46.
      const size_t next = Utf8Length(rest.substr(size));
      if (size + next > 45) break;
      size += next;
    }
    if (!phrase.empty()) phrase += "\r\n ";
    phrase += EncodedWord(rest.substr(0, size));
    rest.remove_prefix(size);
  }
  return phrase;
}

std::string WhyNotAnAddress(std::string_view address) {
  const size_t at = address.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) {
    return "not an e-mail address (user@example.org)";
  }
  const bool printable =
      std::all_of(address.begin(), address.end(), [](char c) {
        // Unlike kSpecials this list leaves out the dot, which addresses need, and the '@', which
        // is counted below.
        return c > 0x20 && c < 0x7f &&
               std::string_view("()<>[]\\,;:\"").find(c) ==
                   std::string_view::npos;
      });
  if (!printable || address.find('@') != at) {
    return "not an e-mail address of plain ASCII letters, digits and "
           "punctuation";
  }
  return "";
}

ComposedMessage ComposeLetter(const Letter& letter, const LetterFrame& frame) {
  const std::string from = frame.from_address;
  const std::string id =
      "<" + RandomHex(16) + "@" + from.substr(from.rfind('@') + 1) + ">";
  std::string message = Head(letter, frame, id);
  const std::string text = Base64Lines(LetterText(letter, frame));
  if (!frame.slip_paper) {
    message += std::string(kTextPart) + "\r\n" + text;
    return {id, message};
  }
  // Base64 has no '-', so no line of either part can be mistaken for the boundary.
  const std::string boundary = "frostle-" + RandomHex(12);
  message += "Content-Type: multipart/mixed; boundary=\"" + boundary +
             "\"\r\n\r\n--" + boundary + "\r\n" + std::string(kTextPart) +
             "\r\n" + text + "--" + boundary + "\r\n" +
             "Content-Type: application/pdf; name=\"slip.pdf\"\r\n"
             "Content-Disposition: attachment; filename=\"slip.pdf\"\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n" +
             Base64Lines(SlipPdf(*frame.slip_paper, letter.giver,
                                 letter.receiver, frame.note)) +
             "--" + boundary + "--\r\n";
  return {id, message};
}

Letter Masked(const Letter& letter) {
  Letter masked = letter;
  masked.receiver = "(the name of whom they give to)";
  // Empty wishes stay empty, so the masked letter has a wishes line only where the real one has.
  if (!masked.wishes.empty()) masked.wishes = "(that person's wishes)";
  return masked;
}

}  // namespace frostle
