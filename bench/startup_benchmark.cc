// SPDX-License-Identifier: MIT
// Times a program from its start until its first window is mapped, and
// measures its resident memory then: frostle-it next to a bare GTK 2 window.
// Needs an X display without a window manager (for example Xvfb).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
//
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/median_reporter.h"

namespace {

struct Start {
  double seconds;
  double rss_mib;
};

// Resident memory of process pid, in MiB.
double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// Starts program and waits until it maps a top-level window.
Start StartAndWaitForWindow(Display* display, const char* program) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(program, program, nullptr);
    _exit(127);
  }
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect) break;
  }
  const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - begin;
  const Start start{elapsed.count(), ResidentMiB(child)};
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return start;
}

void BM_Start(benchmark::State& state, const char* program) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  double rss = 0;
  for (auto _ : state) {
    const Start start = StartAndWaitForWindow(display, program);
    state.SetIterationTime(start.seconds);
    rss = start.rss_mib;
  }
  state.counters["rss_MiB"] = rss;
  XCloseDisplay(display);
}

// Prints the program's figures against the bare window's at the end.
class RatioReporter : public frostle::MedianReporter {
 public:
  void Finalize() override {
    MedianReporter::Finalize();
    const std::string program = "BM_Start/frostle_it", bare = "BM_Start/bare";
    if (Time(bare) > 0 && Counter(bare, "rss_MiB") > 0) {
      std::printf(
          "start to window: %.2f x the bare window (target <= 1.20)\n"
          "memory then:     %.2f x the bare window (target <= 1.30)\n",
          Time(program) / Time(bare),
          Counter(program, "rss_MiB") / Counter(bare, "rss_MiB"));
    }
  }
};

}  // namespace

BENCHMARK_CAPTURE(BM_Start, frostle_it, FROSTLE_IT_PATH)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Start, bare, BARE_WINDOW_PATH)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
