// Times the whole draw command on a million names next to the floor that
// 256-byte blocks set, and measures the command's peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "draw/median_reporter.h"
#include "draw/names_file.h"
#include "draw/random_source.h"
#include "draw/run_draw.h"
#include "draw/test_util.h"

namespace frostle {
namespace {

constexpr int kNames = 1'000'000;
// First names repeat every 400 lines; the number after them keeps each line distinct.
constexpr int kFirstNames = 400;

class SilentReporter : public DrawReporter {
 public:
  void SetStatus(std::string_view) override {}
  void ShowMessageBox(std::string_view, std::string_view,
                      MessageKind) override {}
};

// A few hundred first names, numbered: "Kalina 123456".
void WriteNamesFile(const std::string& path) {
  const char* syllables[] = {"ka", "li", "na", "mo", "re", "tu",
                             "si", "an", "el", "da", "vi", "or"};
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < kNames; ++i) {
    const int first = i % kFirstNames;
    std::string name;
    // Syllables have two letters, so three of them always make six. For i = 123, k runs 123, 17,
    // 8, which picks "mo", "tu", "el" and gives "Motuel 123".
    for (int k = first; name.size() < 6; k = k / 12 + 7)
      name += syllables[k % 12];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    out << name << ' ' << i << '\n';
  }
}

struct Fixture {
  TempDir dir;
  // Built from dir, so it must stay declared after it.
  std::string names = dir / "party.txt";
  size_t results_size = 0;
  size_t names_size = 0;
  // The 16 is the length of the header "Sender<TAB>Receiver<LF>". A names file of "A" and "B" has
  // 4 bytes, so its results take 16 + 2 * 4 = 24.
  Fixture() {
    WriteNamesFile(names);
    names_size = ReadFileBytes(names).size();
    // Every line holds a name and its line feed; each name is written twice.
    results_size = 16 + 2 * names_size;
  }
};

// Built on the first call, so the names file is written once and shared by the memory report and
// both benchmarks.
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// Reads the names file and writes as many bytes as the results hold, one block per call and with
// no drawing, which leaves the bare cost of the input and output.
void BM_BlockFloor(benchmark::State& state) {
  Fixture& f = TheFixture();
  char block[kBlockSize] = {};
  for (auto _ : state) {
    std::optional<PosixFile> in = PosixFile::Open(f.names, O_RDONLY);
    while (in->Read(block, sizeof block) > 0) benchmark::DoNotOptimize(block);
    in->Close();
    std::optional<PosixFile> out =
        PosixFile::Open(f.dir / "floor", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    for (size_t left = f.results_size; left > 0;) {
      // The last write carries only the remainder, so the file gets exactly results_size bytes.
      const size_t size = std::min(left, sizeof block);
      left -= static_cast<size_t>(out->Write(block, size));
    }
    out->Close();
  }
}
// Wall-clock time counts the waits for the disk, which CPU time would leave out.
BENCHMARK(BM_BlockFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunDraw(benchmark::State& state) {
  Fixture& f = TheFixture();
  SilentReporter reporter;
  for (auto _ : state) {
    // Seeded again in each iteration, so that every one makes the same draw.
    SeedRandomSource(1);
    RunDraw(f.names, reporter);
  }
}
BENCHMARK(BM_RunDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident memory, in bytes, of a child process that runs work.
template <typename Work>
long PeakMemoryOf(Work work) {
  // A process's peak never falls, so each measurement needs a process of its own.
  const pid_t child = fork();
  if (child == 0) {
    work();
    // Skips the static destructors, so the shared Fixture is torn down only by the parent, and
    // stdio buffers copied by the fork are not flushed twice.
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  // Linux gives ru_maxrss in KiB.
  return usage.ru_maxrss * 1024L;
}

// Prints the ratio of the draw to the floor once both have run.
class RatioReporter : public MedianReporter {
 public:
  void Finalize() override {
    MedianReporter::Finalize();
    const double floor = Time("BM_BlockFloor");
    if (floor > 0) {
      std::printf("draw / floor: %.2f (target <= 1.20)\n",
                  Time("BM_RunDraw") / floor);
    }
  }
};

void ReportMemory() {
  Fixture& f = TheFixture();
  const double mib = 1024.0 * 1024.0;
  const long file_size = static_cast<long>(f.names_size);
  // The child starts with what it inherits from this process; the idle figure shows how much of
  // the peak that is.
  const long idle = PeakMemoryOf([] {});
  const long peak = PeakMemoryOf([&f] {
    SilentReporter reporter;
    SeedRandomSource(1);
    RunDraw(f.names, reporter);
  });
  std::printf(
      "names file: %.1f MiB, %d names; results file: %.1f MiB\n"
      "peak memory of the draw: %.1f MiB (idle process %.1f MiB); "
      "target <= 3 x file + 16 MiB = %.1f MiB\n",
      file_size / mib, kNames, f.results_size / mib, peak / mib, idle / mib,
      (3.0 * file_size) / mib + 16);
}

}  // namespace
}  // namespace frostle

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Comes before the benchmarks, so that the children do not inherit memory the benchmarks have
  // used.
  frostle::ReportMemory();
  frostle::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
