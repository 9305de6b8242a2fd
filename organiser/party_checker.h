// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PARTY_CHECKER_H_
#define FROSTLE_ORGANISER_PARTY_CHECKER_H_

#include <functional>
#include <memory>
#include <string>

#include "organiser/party.h"
#include "organiser/party_draw.h"

namespace frostle {

// Checks parties off the GLib main loop's thread, one at a time, the
// newest first: a request made while one is being checked replaces any
// waiting one, and the answer to a request that a newer one replaced is
// dropped. Answers reach done on the main loop (the default context), each
// with the decision for a draw with a new seed.
class PartyChecker {
 public:
  using Done = std::function<void(const PartyCheck& check)>;

  explicit PartyChecker(Done done);
  PartyChecker(const PartyChecker&) = delete;
  PartyChecker& operator=(const PartyChecker&) = delete;
  // Drops every answer still to come, and stops the check that runs at
  // its search's next report, waiting for it.
  ~PartyChecker();

  // Asks for party, as if read from the names file at path, to be checked
  // with options.
  void Check(Party party, DrawOptions options, std::string path);

  // True while a request has no answer yet.
  bool Busy() const;

 private:
  struct State;
  struct Answered;
  static void Work(std::shared_ptr<State> state);
  static int Answer(void* answer);

  std::shared_ptr<State> state_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PARTY_CHECKER_H_
