// SPDX-License-Identifier: MIT
#include "organiser/party_checker.h"

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace frostle {

struct PartyChecker::State {
  std::mutex mutex;
  std::condition_variable wake;
  struct Request {
    Party party;
    DrawOptions options;
    std::string path;
  };
  std::optional<Request> waiting;
  uint64_t asked = 0;             // the newest request's number
  uint64_t answered = 0;          // the newest answered; main loop only
  std::atomic<bool> stop{false};  // set under mutex
  Done done;                      // main loop only
  std::thread thread;
};

// One answer on its way to the main loop.
struct PartyChecker::Answered {
  std::shared_ptr<State> state;
  uint64_t number;
  PartyCheck check;
};

PartyChecker::PartyChecker(Done done) : state_(std::make_shared<State>()) {
  state_->done = std::move(done);
}

PartyChecker::~PartyChecker() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop.store(true);
    state_->done = nullptr;
  }
  state_->wake.notify_one();
  // A check that runs stops at its search's next report.
  if (state_->thread.joinable()) state_->thread.join();
}

void PartyChecker::Check(Party party, DrawOptions options, std::string path) {
  {
    std::lock_guard lock(state_->mutex);
    state_->waiting.emplace(
        State::Request{std::move(party), std::move(options), std::move(path)});
    ++state_->asked;
  }
  state_->wake.notify_one();
  if (!state_->thread.joinable()) state_->thread = std::thread(Work, state_);
}

bool PartyChecker::Busy() const {
  std::lock_guard lock(state_->mutex);
  return state_->answered != state_->asked;
}

void PartyChecker::Work(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->stop || state->waiting; });
    if (state->stop) return;
    const State::Request request = std::move(*state->waiting);
    state->waiting.reset();
    const uint64_t number = state->asked;
    lock.unlock();
    // The decision goes to a draw with a seed of its own; until then, the
    // checker's end stops it.
    const SearchReport report = [state](uint64_t, uint64_t) {
      if (state->stop) throw Stopped();
    };
    try {
      g_idle_add(Answer,
                 new Answered{state, number,
                              CheckParty(request.party, request.options,
                                         request.path, report, SystemSeed())});
    } catch (const Stopped&) {
      return;
    }
    lock.lock();
  }
}

int PartyChecker::Answer(void* data) {
  std::unique_ptr<Answered> answer(static_cast<Answered*>(data));
  State& state = *answer->state;
  uint64_t asked;
  {
    std::lock_guard lock(state.mutex);
    asked = state.asked;
  }
  if (answer->number == asked && state.done) {
    state.answered = asked;
    state.done(answer->check);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace frostle
