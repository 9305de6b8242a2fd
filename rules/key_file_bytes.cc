// SPDX-License-Identifier: MIT
#include "rules/key_file_bytes.h"

#include <glib.h>

namespace frostle {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Appends byte as "\xHH".
void AppendHex(std::string& text, unsigned char byte) {
  text += "\\x";
  text += kHex[byte >> 4];
  text += kHex[byte & 15];
}

// Appends the escape of one byte that is valid UTF-8 text, at either end
// of its value or not; with list, a semicolon is escaped too.
void AppendEscaped(std::string& text, char byte, bool at_end, bool list) {
  switch (byte) {
    case '\\':
      text += "\\\\";
      return;
    case '\t':
      text += "\\t";
      return;
    case '\n':
      text += "\\n";
      return;
    case '\r':
      text += "\\r";
      return;
    case ' ':
      text += at_end ? "\\s" : " ";
      return;
    case ';':
      text += list ? "\\;" : ";";
      return;
  }
  const auto value = static_cast<unsigned char>(byte);
  if (value < 0x20 || value == 0x7f) {
    AppendHex(text, value);
  } else {
    text += byte;
  }
}

void AppendValue(std::string& text, std::string_view bytes, bool list) {
  size_t at = 0;
  while (at < bytes.size()) {
    const gchar* valid_end = nullptr;
    g_utf8_validate(bytes.data() + at, static_cast<gssize>(bytes.size() - at),
                    &valid_end);
    const size_t end = static_cast<size_t>(valid_end - bytes.data());
    for (; at < end; ++at) {
      const bool at_end = at == 0 || at + 1 == bytes.size();
      AppendEscaped(text, bytes[at], at_end, list);
    }
    if (at < bytes.size()) AppendHex(text, bytes[at++]);
  }
}

// The value of hex digit c, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unescapes the escape at text[at] (after its backslash) onto bytes,
// moving at past it: false when it is none.
bool TakeEscape(std::string_view text, size_t& at, std::string& bytes) {
  if (at >= text.size()) return false;
  const char kind = text[at++];
  switch (kind) {
    case '\\':
    case ';':
      bytes += kind;
      return true;
    case 's':
      bytes += ' ';
      return true;
    case 't':
      bytes += '\t';
      return true;
    case 'n':
      bytes += '\n';
      return true;
    case 'r':
      bytes += '\r';
      return true;
    case 'x':
      break;
    default:
      return false;
  }
  if (at + 2 > text.size()) return false;
  const int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
  if (high < 0 || low < 0) return false;
  bytes += static_cast<char>(high << 4 | low);
  at += 2;
  return true;
}

}  // namespace

std::string EscapedValue(std::string_view bytes) {
  std::string text;
  AppendValue(text, bytes, false);
  return text;
}

std::optional<std::string> UnescapedValue(std::string_view text) {
  std::string bytes;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at++];
    if (c != '\\') {
      bytes += c;
    } else if (!TakeEscape(text, at, bytes)) {
      return std::nullopt;
    }
  }
  return bytes;
}

std::string EscapedList(std::span<const std::string> items) {
  std::string text;
  for (const std::string& item : items) {
    AppendValue(text, item, true);
    text += ';';
  }
  return text;
}

std::optional<std::vector<std::string>> UnescapedList(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  bool open = false;  // an item begun and not ended
  for (size_t at = 0; at < text.size();) {
    const char c = text[at++];
    open = true;
    if (c == ';') {
      items.push_back(std::move(item));
      item.clear();
      open = false;
    } else if (c != '\\') {
      item += c;
    } else if (!TakeEscape(text, at, item)) {
      return std::nullopt;
    }
  }
  // The last item may go without its ";", as a person may write it.
  if (open) items.push_back(std::move(item));
  return items;
}

}  // namespace frostle
