// SPDX-License-Identifier: MIT
// Times the organiser's window: from its start until its window is mapped,
// next to frostle-it started in turn, and opening a party of 10,000 names,
// from the command line until the window shows it, and the reading alone.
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

#include "organiser/party.h"
#include "testing/test_util.h"

namespace {

using Clock = std::chrono::steady_clock;

// The goals: the organiser maps its window in at most this many times
// frostle-it's time, and shows a party of kNames names within kOpenTarget
// seconds.
constexpr double kTimeTarget = 1.10;
constexpr double kOpenTarget = 0.5;
constexpr int kNames = 10'000;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Writes a names file of names names, "Guest 1" on: a party the window
// shows whole, with no problem on any row.
void WriteParty(const std::string& path, int names) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 1; i <= names; ++i) out << "Guest " << i << '\n';
}

// How long a start took: until the window was mapped, and until its
// title first named the file given, if one was; and the processor time
// the program took, to its end just after.
struct Start {
  double mapped;
  double titled;
  double cpu_seconds;
};

// Waits for the next event on display, of the windows selected.
XEvent NextEvent(Display* display) {
  XEvent event;
  XNextEvent(display, &event);
  return event;
}

// The title of window, or "".
std::string TitleOf(Display* display, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

// Starts program with file (when not empty), and waits until it maps its
// window and, with a file, until the window's title names it; then ends
// it and returns once the server has destroyed the window.
Start StartProgram(Display* display, const char* program,
                   const std::string& file, const std::string& title) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  const auto begin = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (file.empty()) {
      execl(program, program, nullptr);
    } else {
      execl(program, program, file.c_str(), nullptr);
    }
    _exit(127);
  }
  const auto seconds = [&] {
    return std::chrono::duration<double>(Clock::now() - begin).count();
  };
  Start start{0, 0, 0};
  Window window = None;
  // Every top-level window is watched from its creation, so that no
  // change of its title is missed.
  while (start.mapped == 0 || (!title.empty() && start.titled == 0)) {
    const XEvent event = NextEvent(display);
    if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
      XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
    } else if (event.type == MapNotify && !event.xmap.override_redirect &&
               start.mapped == 0) {
      start.mapped = seconds();
      window = event.xmap.window;
    } else if (event.type == PropertyNotify && window != None &&
               event.xproperty.window == window &&
               TitleOf(display, window) == title) {
      start.titled = seconds();
    }
  }
  kill(child, SIGTERM);
  rusage usage;
  wait4(child, nullptr, 0, &usage);
  for (const timeval& t : {usage.ru_utime, usage.ru_stime}) {
    start.cpu_seconds += t.tv_sec + t.tv_usec / 1e6;
  }
  for (;;) {
    const XEvent event = NextEvent(display);
    if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
      break;
    }
  }
  return start;
}

// Starts frostle-it and the organiser in turn; times the organiser, and
// gives both medians and their ratio.
void BM_StartNextToTheWindow(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  std::vector<double> window, organiser, window_cpu, organiser_cpu;
  for (auto _ : state) {
    const Start first = StartProgram(display, FROSTLE_IT_PATH, "", "");
    const Start second = StartProgram(display, FROSTLE_ORGANISER_PATH, "", "");
    window.push_back(first.mapped);
    window_cpu.push_back(first.cpu_seconds);
    organiser.push_back(second.mapped);
    organiser_cpu.push_back(second.cpu_seconds);
    state.SetIterationTime(second.mapped);
  }
  XCloseDisplay(display);
  state.counters["frostle_it_ms"] = 1000 * Median(window);
  state.counters["organiser_ms"] = 1000 * Median(organiser);
  state.counters["time_ratio"] = Median(organiser) / Median(window);
  // Processor time varies less than the wall clock on a busy machine.
  state.counters["cpu_ratio"] = Median(organiser_cpu) / Median(window_cpu);
}

// Starts the organiser with a party of kNames names: the time from its
// window's map until its title names the party, which it shows by then.
void BM_OpenAPartyInTheWindow(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  const frostle::TempDir dir;
  WriteParty(dir / "party.txt", kNames);
  std::vector<double> opening;
  for (auto _ : state) {
    const Start start =
        StartProgram(display, FROSTLE_ORGANISER_PATH, dir / "party.txt",
                     "party.txt - Secret Santa Organiser");
    opening.push_back(start.titled - start.mapped);
    state.SetIterationTime(opening.back());
  }
  XCloseDisplay(display);
  state.counters["open_ms"] = 1000 * Median(opening);
}

// Reads a party of kNames names as the window does, without the window.
void BM_ReadAParty(benchmark::State& state) {
  const frostle::TempDir dir;
  WriteParty(dir / "party.txt", kNames);
  for (auto _ : state) {
    const frostle::OpenedParty opened = frostle::OpenParty(dir / "party.txt");
    if (opened.party.size() != kNames) state.SkipWithError("not read");
  }
}

// Prints the figures against their targets at the end.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (const auto ratio = run.counters.find("time_ratio");
          ratio != run.counters.end()) {
        std::printf(
            "start to window: %.2f x frostle-it's (target <= %.2f)\n"
            "processor time:  %.2f x frostle-it's\n",
            double(ratio->second), kTimeTarget,
            double(run.counters.at("cpu_ratio")));
      }
      if (const auto open = run.counters.find("open_ms");
          open != run.counters.end()) {
        std::printf("opening %d names: %.3f s (target < %.1f s)\n", kNames,
                    double(open->second) / 1000, kOpenTarget);
      }
    }
  }
};

}  // namespace

BENCHMARK(BM_StartNextToTheWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_OpenAPartyInTheWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_ReadAParty)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
