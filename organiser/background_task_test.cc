// SPDX-License-Identifier: MIT
// Work beside the main loop: its answer, its progress, a cancel, an error.
#include "organiser/background_task.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ui/application.h"

namespace frostle {
namespace {

// Runs the main loop until done() is true.
template <typename Done>
void RunUntil(Done done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// Drives BackgroundTask with a real GLib main loop, iterated by the tests themselves. They check
// which thread runs the work and its Finish, how work ends when it is cancelled or its task
// destroyed, and where an error of the work comes out. Atomic flags hold work and test in step, so
// that no test depends on how fast a thread runs.
TEST(BackgroundTaskTest, RunsTheWorkOffTheLoopAndItsFinishOnIt) {
  std::vector<double> told;
  bool ended = false;
  BackgroundTask task([&](double fraction) { told.push_back(fraction); },
                      [&] { ended = true; });
  const std::thread::id loop = std::this_thread::get_id();
  std::thread::id worked, finished;
  bool done = false;
  // The work waits until the loop was told how far it is.
  std::atomic<bool> seen{false};
  ASSERT_TRUE(task.Start([&](BackgroundTask::Control& control) {
    worked = std::this_thread::get_id();
    control.Report(1, 4);
    while (!seen.load()) std::this_thread::yield();
    return [&] {
      EXPECT_TRUE(ended) << "told the work ended before its finish";
      finished = std::this_thread::get_id();
      done = true;
    };
  }));
  EXPECT_TRUE(task.Running());
  EXPECT_FALSE(task.Start([](BackgroundTask::Control&) {
    return BackgroundTask::Finish();
  })) << "a second piece of work while one runs";
  // The last fraction is awaited, not the first: a tick that comes before Report tells -1. The
  // work is held until then, so that it cannot end untold.
  RunUntil([&] { return !told.empty() && told.back() == 0.25; });
  seen.store(true);
  RunUntil([&] { return done; });
  EXPECT_NE(worked, loop);
  EXPECT_EQ(finished, loop);
  EXPECT_FALSE(task.Running());
}

TEST(BackgroundTaskTest, EndsCancelledWorkAtItsSafePoint) {
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "task destroyed" : "cancelled");
    std::atomic<bool> started{false}, ended{false};
    bool finished = false;
    {
      BackgroundTask task([](double) {}, [] {});
      task.Start([&](BackgroundTask::Control& control) {
        started.store(true);
        while (!control.Cancelled()) std::this_thread::yield();
        ended.store(true);
        return [&] { finished = true; };
      });
      while (!started.load()) std::this_thread::yield();
      if (!destroyed) {
        task.Cancel();
        RunUntil([&] { return !task.Running(); });
        // A cancel only asks the work to end; its Finish still runs.
        EXPECT_TRUE(finished);
      }
    }
    // Holds in the destroyed case too, because the destructor, run at the end of the block above,
    // cancels the work and joins its thread.
    EXPECT_TRUE(ended.load());
    // What the destroyed task's work handed back is dropped.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(finished, !destroyed);
  }
}

// Outside the test because the error handler captures nothing.
std::string reported;

TEST(BackgroundTaskTest, ThrowsAnErrorOfTheWorkOnTheLoop) {
  Application::Instance().SetErrorHandler(
      [](const std::exception& error) { reported = error.what(); });
  BackgroundTask task([](double) {}, [] {});
  task.Start([](BackgroundTask::Control&) -> BackgroundTask::Finish {
    throw std::runtime_error("disk on fire");
  });
  // Running() turns false just before the Finish throws, but within the same Deliver, and RunUntil
  // looks only between iterations, so the error has been reported by the time it returns.
  RunUntil([&] { return !task.Running(); });
  EXPECT_EQ(reported, "disk on fire");
  // The application object is shared, so the handler is taken away again for whatever runs next.
  Application::Instance().SetErrorHandler(nullptr);
}

}  // namespace
}  // namespace frostle
