// SPDX-License-Identifier: MIT
#include "names/quote.h"

#include <cstdint>

#if FROSTLE_HAVE_ICU
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#endif

namespace frostle {

// Turns raw bytes into quoted text that a terminal can show. Quoted walks the text from the front
// and asks Utf8Length about a byte of 0x80 or more: a well-formed character goes whole to
// AppendCharacter, while a byte that starts none goes alone to AppendEscape, as control bytes do.
// AppendCharacter decodes without checking, so it must be given only what Utf8Length has accepted.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  uint32_t low = 0x80, high = 0xBF;  // the second byte's range
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are refused because they could only spell ASCII in two bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A lower second byte would make an overlong form: 0xE0 0x9F 0xBF would spell U+07FF, which
    // fits in two bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so that byte(1) is read only when there is a second byte.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  // U+0080 to U+009F are control characters too.
  if (lead == 0xC2 && byte(1) < 0xA0) return 0;
  return length;
}

namespace {

void AppendEscape(std::string& out, uint8_t byte, bool in_utf8) {
  static constexpr char kDigits[] = "0123456789abcdef";
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
  }
  // Always three octal digits: 0x1B gives 0, 3 and 3, so "\033", and a digit that follows in the
  // text cannot be read as part of the escape.
  if (byte < 0x80 && !in_utf8) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
    return;
  }
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

// Appends the UTF-8 character of length bytes at the start of text, as
// "\u00a0" when it is a space other than U+0020 or an invisible format
// character, which a reader could not see.
void AppendCharacter(std::string& out, std::string_view text, size_t length) {
#if FROSTLE_HAVE_ICU
  UChar32 c;
  int32_t at = 0;
  U8_NEXT_UNSAFE(text.data(), at, c);
  switch (u_charType(c)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_FORMAT_CHAR: {
      static constexpr char kDigits[] = "0123456789abcdef";
      // U+E0001 takes eight digits: the shifts run from 28 down to 0 and give "\U000e0001".
      const int digits = c > 0xFFFF ? 8 : 4;
      out += digits == 8 ? "\\U" : "\\u";
      for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kDigits[(c >> shift) & 15];
      }
      return;
    }
    default:
      break;
  }
#endif
  out += text.substr(0, length);
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const uint8_t byte = static_cast<uint8_t>(text.front());
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      text.remove_prefix(1);
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      text.remove_prefix(1);
    } else if (const size_t length = byte < 0x80 ? 0 : Utf8Length(text)) {
      AppendCharacter(out, text, length);
      text.remove_prefix(length);
    } else {
      AppendEscape(out, byte, byte >= 0x80);
      // Only one byte is skipped, so that a good character right after a bad byte is still found.
      text.remove_prefix(1);
    }
  }
  return out += '"';
}

}  // namespace frostle
