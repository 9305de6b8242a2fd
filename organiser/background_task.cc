// SPDX-License-Identifier: MIT
#include "organiser/background_task.h"

#include <glib.h>

#include <exception>
#include <mutex>
#include <thread>

#include "ui/application.h"

namespace frostle {
namespace {

// How often the main loop is told how far the work is.
constexpr unsigned kTickMilliseconds = 100;

}  // namespace

// Runs work on a second thread and brings its result back to the main loop. Start sets a timer for
// Tick and launches the thread, which stores the Finish under the mutex and queues Deliver;
// Deliver joins the thread, stops the timer and calls ended, then the Finish. The thread and the
// queued Deliver each hold a shared pointer to the state, so it outlives a task destroyed in
// between.
struct BackgroundTask::State {
  Progress progress;  // main loop only
  Ended ended;        // main loop only
  std::mutex mutex;
  std::unique_ptr<Control> control;  // of the work that runs
  std::thread thread;
  Finish finish;         // handed back; under mutex
  bool running = false;  // main loop only
  bool owned = true;     // false once the task is destroyed; main loop only
  unsigned tick = 0;     // the progress timer; main loop only
};

void BackgroundTask::Control::Report(int64_t done, int64_t total) {
  fraction_.store(total > 0 ? double(done) / double(total) : -1);
}

BackgroundTask::BackgroundTask(Progress progress, Ended ended)
    : state_(std::make_shared<State>()) {
  state_->progress = std::move(progress);
  state_->ended = std::move(ended);
}

BackgroundTask::~BackgroundTask() {
  // A Deliver still queued sees this and drops the Finish.
  state_->owned = false;
  if (state_->tick != 0) g_source_remove(state_->tick);
  if (!state_->thread.joinable()) return;
  state_->control->cancelled_.store(true);
  state_->thread.join();
}

bool BackgroundTask::Start(Work work) {
  if (state_->running) return false;
  state_->running = true;
  // A new Control for each piece of work, so that an earlier cancel or fraction does not carry
  // over; it must exist before the timer and the thread, which both read it.
  state_->control = std::make_unique<Control>();
  state_->tick = g_timeout_add(kTickMilliseconds, Tick, state_.get());
  state_->thread = std::thread([state = state_, work = std::move(work)] {
    Finish finish;
    try {
      finish = work(*state->control);
    } catch (...) {
      // An exception may not leave the thread, so it travels as a Finish that throws it again on
      // the main loop.
      finish = [error = std::current_exception()] {
        std::rethrow_exception(error);
      };
    }
    {
      const std::lock_guard lock(state->mutex);
      state->finish = std::move(finish);
    }
    g_idle_add_full(
        G_PRIORITY_DEFAULT, Deliver, new std::shared_ptr<State>(state),
        [](void* data) { delete static_cast<std::shared_ptr<State>*>(data); });
  });
  return true;
}

bool BackgroundTask::Running() const { return state_->running; }

void BackgroundTask::Cancel() {
  if (state_->running) state_->control->cancelled_.store(true);
}

void BackgroundTask::Wait() {
  while (state_->running) g_main_context_iteration(nullptr, TRUE);
}

int BackgroundTask::Tick(void* data) {
  State& state = *static_cast<State*>(data);
  const double fraction = state.control->fraction_.load();
  Dispatch([&] { state.progress(fraction); });
  return G_SOURCE_CONTINUE;
}

int BackgroundTask::Deliver(void* data) {
  State& state = **static_cast<std::shared_ptr<State>*>(data);
  if (!state.owned) return G_SOURCE_REMOVE;
  // Joined before running is cleared, because Start assigns a new thread, and assigning over a
  // joinable one ends the program.
  state.thread.join();
  g_source_remove(state.tick);
  state.tick = 0;
  Finish finish;
  {
    const std::lock_guard lock(state.mutex);
    finish = std::move(state.finish);
  }
  // Cleared before the callbacks, so that ended or the Finish may start new work; Running() is
  // already false while they run.
  state.running = false;
  Dispatch(state.ended);
  if (finish) Dispatch(finish);
  return G_SOURCE_REMOVE;
}

}  // namespace frostle
