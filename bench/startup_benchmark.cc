// SPDX-License-Identifier: MIT
// Times a program from its start until its first window is mapped, and
// measures its resident memory then: frostle-it next to a bare GTK 2 window
// with one button, started in turn so that both meet the same machine.
// Needs an X display without a window manager (for example Xvfb).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
//
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The goals: frostle-it maps its window in at most this many times the
// bare window's time, with at most this many times its memory.
constexpr double kTimeTarget = 1.10;
constexpr double kMemoryTarget = 1.20;

struct Start {
  double seconds;
  double rss_mib;
  double cpu_seconds;  // the program's own, to its end just after the map
};

// Resident memory of process pid, in MiB.
double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// The next event on display of type, for a top-level window.
XEvent NextTopLevelEvent(Display* display, int type) {
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == type &&
        (type != MapNotify || !event.xmap.override_redirect)) {
      return event;
    }
  }
}

// Starts program, waits until it maps a top-level window, and ends it; returns
// once the server has destroyed the window, so that the next start does not
// pay for this one's end.
Start StartAndWaitForWindow(Display* display, const char* program) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(program, program, nullptr);
    _exit(127);
  }
  const Window window = NextTopLevelEvent(display, MapNotify).xmap.window;
  const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - begin;
  Start start{elapsed.count(), ResidentMiB(child), 0};
  kill(child, SIGTERM);
  rusage usage;
  wait4(child, nullptr, 0, &usage);
  for (const timeval& t : {usage.ru_utime, usage.ru_stime}) {
    start.cpu_seconds += t.tv_sec + t.tv_usec / 1e6;
  }
  while (NextTopLevelEvent(display, DestroyNotify).xdestroywindow.window !=
         window) {
  }
  return start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Starts the bare window and frostle-it in turn; times frostle-it, and
// gives both programs' median time and memory and their ratios.
void BM_StartNextToBare(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  std::vector<double> times[2], memory[2], cpu[2];
  for (auto _ : state) {
    const Start bare = StartAndWaitForWindow(display, BARE_WINDOW_PATH);
    const Start program = StartAndWaitForWindow(display, FROSTLE_IT_PATH);
    state.SetIterationTime(program.seconds);
    times[0].push_back(bare.seconds);
    memory[0].push_back(bare.rss_mib);
    times[1].push_back(program.seconds);
    memory[1].push_back(program.rss_mib);
    cpu[0].push_back(bare.cpu_seconds);
    cpu[1].push_back(program.cpu_seconds);
  }
  XCloseDisplay(display);
  state.counters["bare_ms"] = 1000 * Median(times[0]);
  state.counters["frostle_ms"] = 1000 * Median(times[1]);
  state.counters["bare_MiB"] = Median(memory[0]);
  state.counters["frostle_MiB"] = Median(memory[1]);
  state.counters["time_ratio"] = Median(times[1]) / Median(times[0]);
  state.counters["rss_ratio"] = Median(memory[1]) / Median(memory[0]);
  // Processor time varies less than the wall clock on a busy machine.
  state.counters["cpu_ratio"] = Median(cpu[1]) / Median(cpu[0]);
}

// Prints the ratios against their targets at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto time = run.counters.find("time_ratio");
      const auto rss = run.counters.find("rss_ratio");
      const auto cpu = run.counters.find("cpu_ratio");
      if (time == run.counters.end() || rss == run.counters.end()) continue;
      std::printf(
          "start to window: %.2f x the bare window (target <= %.2f)\n"
          "memory then:     %.2f x the bare window (target <= %.2f)\n"
          "processor time:  %.2f x the bare window\n",
          double(time->second), kTimeTarget, double(rss->second), kMemoryTarget,
          double(cpu->second));
    }
  }
};

}  // namespace

BENCHMARK(BM_StartNextToBare)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
