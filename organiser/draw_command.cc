// SPDX-License-Identifier: MIT
#include "organiser/draw_command.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace frostle {
namespace {

// True when byte stands for itself in a shell word.
bool PlainInShell(unsigned char byte) {
  return g_ascii_isalnum(byte) || std::strchr("%+,-./:=@_", byte) != nullptr;
}

// The length of the text at the start of bytes that a screen shows and a
// copy keeps: UTF-8, without control bytes but tab and line feed.
size_t ShownText(std::string_view bytes) {
  const gchar* valid_end = nullptr;
  g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), &valid_end);
  const auto valid =
      bytes.substr(0, static_cast<size_t>(valid_end - bytes.data()));
  return std::find_if(valid.begin(), valid.end(),
                      [](char c) {
                        const auto byte = static_cast<unsigned char>(c);
                        return (byte < 0x20 && byte != '\t' && byte != '\n') ||
                               byte == 0x7f;
                      }) -
         valid.begin();
}

}  // namespace

std::string ShellQuoted(std::string_view bytes) {
  if (!bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return PlainInShell(static_cast<unsigned char>(c));
      })) {
    return std::string(bytes);
  }
  std::string quoted = "'";
  while (!bytes.empty()) {
    const size_t shown = ShownText(bytes);
    for (const char c : bytes.substr(0, shown)) {
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    bytes.remove_prefix(shown);
    if (bytes.empty() || ShownText(bytes) > 0) continue;
    // Bytes that a screen cannot show, written by printf in octal.
    quoted += "'\"$(printf '";
    while (!bytes.empty() && ShownText(bytes) == 0) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o",
                    static_cast<unsigned char>(bytes.front()));
      quoted += octal;
      bytes.remove_prefix(1);
    }
    quoted += "')\"'";
  }
  return quoted + "'";
}

std::string SameDrawCommand(const std::string& names_path,
                            const DrawnParty& drawn) {
  std::string command = "frostle-draw --seed " + drawn.seed.ToString();
  if (!drawn.updated_from.empty()) {
    command += " --update " + ShellQuoted(drawn.updated_from);
  }
  return command + " --party " + ShellQuoted(names_path);
}

}  // namespace frostle
