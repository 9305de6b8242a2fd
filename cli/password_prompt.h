// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_PASSWORD_PROMPT_H_
#define FROSTLE_CLI_PASSWORD_PROMPT_H_

#include <optional>
#include <string>
#include <string_view>

namespace frostle {

// True when the netrc file that libcurl reads ($HOME/.netrc) has an entry
// for host (a "machine HOST" or a "default").
bool NetrcKnows(std::string_view host);

// Asks on the controlling terminal, without echo, for the password of
// user at host; nullopt when there is no terminal to ask on.
std::optional<std::string> AskPassword(const std::string& user,
                                       const std::string& host);

}  // namespace frostle

#endif  // FROSTLE_CLI_PASSWORD_PROMPT_H_
