// SPDX-License-Identifier: MIT
// Times whole frostle-draw processes next to the floor that their reads and
// writes set, and the draw command in process on a million and on ten
// million names next to the floor of its 256-byte blocks; measures peak
// memory; times the decisions of hard parties and the draws that go past
// the passes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/run_draw.h"
#include "bench/median_reporter.h"
#include "bench/pairing_processes.h"
#include "bench/process_benchmark.h"
#include "draw/names_file.h"
#include "draw/random_source.h"
#include "testing/silent_reporter.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

// A names file of a given number of names, made once.
struct Fixture {
  TempDir dir;
  std::string names = dir / "party.txt";
  size_t names_size = 0;
  size_t results_size = 0;
  explicit Fixture(int count) {
    WriteNamesFile(names, count);
    names_size = ReadFileBytes(names).size();
    // Every line holds a name and its line feed; each name is written twice.
    results_size = 16 + 2 * names_size;
  }
};

Fixture& FixtureFor(int names) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  auto& fixture = fixtures[names];
  if (!fixture) fixture = std::make_unique<Fixture>(names);
  return *fixture;
}

void BM_BlockFloor(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  char block[kBlockSize] = {};
  for (auto _ : state) {
    std::optional<PosixFile> in = PosixFile::Open(f.names, O_RDONLY);
    while (in->Read(block, sizeof block) > 0) benchmark::DoNotOptimize(block);
    in->Close();
    std::optional<PosixFile> out =
        PosixFile::Open(f.dir / "floor", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    for (size_t left = f.results_size; left > 0;) {
      const size_t size = std::min(left, sizeof block);
      left -= static_cast<size_t>(out->Write(block, size));
    }
    out->Close();
  }
}

void BM_RunDraw(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  SilentReporter reporter;
  for (auto _ : state) {
    SeedRandomSource(1);
    RunDraw(f.names, reporter);
  }
}

BENCHMARK(BM_BlockFloor)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RunDraw)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Peak resident memory, in bytes, of a child process that runs work.
template <typename Work>
long PeakMemoryOf(Work work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss * 1024L;
}

void ReportMemory(int names) {
  Fixture& f = FixtureFor(names);
  const double mib = 1024.0 * 1024.0;
  const long idle = PeakMemoryOf([] {});
  const long peak = PeakMemoryOf([&f] {
    SilentReporter reporter;
    SeedRandomSource(1);
    RunDraw(f.names, reporter);
  });
  std::printf(
      "%d names, file %.1f MiB: peak memory %.1f MiB (idle process %.1f "
      "MiB); target <= 3 x file + 16 MiB = %.1f MiB\n",
      names, f.names_size / mib, peak / mib, idle / mib,
      3.0 * f.names_size / mib + 16);
}

// Prints, for each size, the draw's time over the floor's once both ran.
class RatioReporter : public MedianReporter {
 public:
  void Finalize() override {
    MedianReporter::Finalize();
    for (const char* names : {"1000000", "10000000"}) {
      const double floor = Time(std::string("BM_BlockFloor/") + names);
      const double draw = Time(std::string("BM_RunDraw/") + names);
      if (floor > 0 && draw > 0) {
        std::printf(
            "%s names: draw / floor %.2f (target <= 1.20); %.0f ns a name "
            "over the floor\n",
            names, draw / floor, (draw - floor) * 1e6 / std::stod(names));
      }
    }
  }
};

// What the whole-process reports do.
struct ProcessFlags {
  std::vector<int> sizes = {1'000'000, 10'000'000};
  int rounds = 5;
  std::string draw = FROSTLE_DRAW_PATH;
  int pairing_rounds = 3;
  int pairing_lines = 1'000'000;
};

// Takes --process_rounds=N, --process_sizes=N,M (0 for none),
// --process_draw=PATH (another frostle-draw, to compare),
// --pairing_rounds=N (0 for none) and --pairing_lines=N out of argv, for
// ReportProcesses and ReportPairings.
void TakeProcessFlags(int& argc, char** argv, ProcessFlags& flags) {
  int kept = 1;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.starts_with("--pairing_rounds=")) {
      flags.pairing_rounds = std::stoi(arg.substr(17));
    } else if (arg.starts_with("--pairing_lines=")) {
      flags.pairing_lines = std::stoi(arg.substr(16));
    } else if (arg.starts_with("--process_draw=")) {
      flags.draw = arg.substr(15);
    } else if (arg.starts_with("--process_rounds=")) {
      flags.rounds = std::stoi(arg.substr(17));
    } else if (arg.starts_with("--process_sizes=")) {
      flags.sizes.clear();
      for (size_t at = 16; at < arg.size(); at = arg.find(',', at) + 1) {
        if (const int size = std::stoi(arg.substr(at)); size > 0) {
          flags.sizes.push_back(size);
        }
        if (arg.find(',', at) == std::string::npos) break;
      }
    } else {
      argv[kept++] = argv[k];
    }
  }
  argc = kept;
}

}  // namespace
}  // namespace frostle

int main(int argc, char** argv) {
  frostle::ProcessFlags flags;
  frostle::TakeProcessFlags(argc, argv, flags);
  benchmark::Initialize(&argc, argv);
  frostle::ReportProcesses(flags.draw, flags.sizes, flags.rounds);
  if (flags.pairing_rounds > 0) {
    frostle::ReportPairings(flags.draw, flags.pairing_rounds,
                            flags.pairing_lines);
  }
  for (int names : {1'000'000, 10'000'000}) frostle::ReportMemory(names);
  frostle::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
