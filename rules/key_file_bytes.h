// SPDX-License-Identifier: MIT
#ifndef FROSTLE_RULES_KEY_FILE_BYTES_H_
#define FROSTLE_RULES_KEY_FILE_BYTES_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frostle {

// How a value of the party's settings file holds any bytes as text that a
// person can read and edit: "\\" is a backslash, "\s" a space (at either
// end of a value, where a key file would drop it), "\t" a tab, "\n" and
// "\r" line ends, "\;" a semicolon within a list, and "\xHH" the byte of
// hex value HH, for other control bytes and bytes that are not UTF-8.
// Everything else stands for itself.
inline constexpr std::string_view kKeyFileEscapes =
    "Values are byte strings: \\\\ is a backslash, \\s a space, \\t a tab,\n"
    "\\n and \\r line ends, \\; a semicolon in a list (whose items each end\n"
    "with ;), and \\xHH the byte of hex value HH, for control bytes and\n"
    "bytes that are not UTF-8.";

// bytes as a value, escaped as kKeyFileEscapes says.
std::string EscapedValue(std::string_view bytes);

// The bytes that text, a value, stands for; nullopt when it holds an
// escape that kKeyFileEscapes does not know.
std::optional<std::string> UnescapedValue(std::string_view text);

// items as a list value: each escaped, semicolons too, and ended with ";".
std::string EscapedList(std::span<const std::string> items);

// The items of text, a list value, each unescaped; nullopt when one holds
// an unknown escape.
std::optional<std::vector<std::string>> UnescapedList(std::string_view text);

}  // namespace frostle

#endif  // FROSTLE_RULES_KEY_FILE_BYTES_H_
