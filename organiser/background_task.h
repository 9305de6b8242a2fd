// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_BACKGROUND_TASK_H_
#define FROSTLE_ORGANISER_BACKGROUND_TASK_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace frostle {

// Runs long work on a thread of its own beside the GLib main loop (the
// default context), one piece at a time: the work tells how far it is and
// looks for a cancel at its safe points, and what it hands back runs on the
// main loop. An error that escapes the work is thrown again there.
class BackgroundTask {
 public:
  // What the work sees of its task, on the work's thread.
  class Control {
   public:
    // True once the task was cancelled: the work ends at its next safe
    // point.
    bool Cancelled() const { return cancelled_.load(); }
    // Tells that done of total steps are done.
    void Report(int64_t done, int64_t total);

   private:
    friend class BackgroundTask;
    std::atomic<bool> cancelled_{false};
    std::atomic<double> fraction_{-1};
  };

  // What the work hands back, to be run on the main loop.
  using Finish = std::function<void()>;
  // The work, run on the task's thread.
  using Work = std::function<Finish(Control& control)>;
  // Told on the main loop, now and then while work runs, how far it is: a
  // fraction from 0 to 1, or -1 while the work has told nothing.
  using Progress = std::function<void(double fraction)>;
  // Told on the main loop that the work has ended, before its Finish runs.
  using Ended = std::function<void()>;

  BackgroundTask(Progress progress, Ended ended);
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;
  // Cancels the work that runs and waits for it to end; its Finish is
  // dropped.
  ~BackgroundTask();

  // Starts work, unless work runs already: then false.
  bool Start(Work work);

  // True from Start() until the work's Finish has run.
  bool Running() const;

  // Asks the work that runs to end at its next safe point.
  void Cancel();

  // Runs the main loop until the work that runs has ended and its Finish
  // has run: for a caller that needs the answer before it goes on.
  void Wait();

 private:
  struct State;
  static int Tick(void* state);
  static int Deliver(void* state);

  std::shared_ptr<State> state_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_BACKGROUND_TASK_H_
