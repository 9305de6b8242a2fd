// SPDX-License-Identifier: MIT
// Times frostle-draw's slips, whole processes on names files of 1,000 and
// 100,000 names: a text file per giver (--slips) and a PDF to print
// (--print), next to the draw alone. Flags: --sizes=N,M (names),
// --rounds=N, --draw=PATH (another frostle-draw, to compare).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_benchmark.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

// The targets of --print: CPU time a slip, and peak memory.
constexpr double kPrintSecondsPerSlip = 0.2e-3;
constexpr double kPrintPeakMib = 64;

struct Figures {
  double seconds, cpu_seconds, peak_mib;
};

// Runs argv rounds times, calling before() ahead of each: the medians of
// the times, and the highest peak.
template <typename Before>
Figures Time(const std::vector<std::string>& argv, int rounds, Before before) {
  std::vector<double> seconds, cpu;
  double peak = 0;
  for (int round = 0; round < rounds; ++round) {
    before();
    const ProcessCost cost = RunProcess(argv);
    seconds.push_back(cost.seconds);
    cpu.push_back(cost.cpu_seconds);
    peak = std::max(peak, cost.peak_mib);
  }
  return {Median(seconds), Median(cpu), peak};
}

void Report(const char* what, int names, const Figures& f) {
  std::printf("  %-8s %8.2f s, CPU %8.2f s (%.3f ms a slip), peak %.1f MiB\n",
              what, f.seconds, f.cpu_seconds, 1e3 * f.cpu_seconds / names,
              f.peak_mib);
}

void ReportSlips(const std::string& draw, int names, int rounds) {
  TempDir dir;
  const std::string party = dir / "party.txt";
  WriteNamesFile(party, names);
  const std::vector<std::string> plain = {draw, "-s1", party};
  std::vector<std::string> slips = plain, print = plain;
  slips.insert(slips.begin() + 2, {"--slips", dir / "slips"});
  print.insert(print.begin() + 2, {"--paper=a4", "--print", dir / "s.pdf"});
  const auto nothing = [] {};
  const Figures draw_alone = Time(plain, rounds, nothing);
  const Figures text =
      Time(slips, rounds, [&] { std::filesystem::remove_all(dir / "slips"); });
  const Figures pdf = Time(print, rounds, nothing);
  // Printing two slips: what starting to print takes, fonts found and all.
  WriteNamesFile(dir / "two.txt", 2);
  const Figures start = Time(
      {draw, "-s1", "--paper=a4", "--print", dir / "two.pdf", dir / "two.txt"},
      rounds, nothing);
  std::printf("%d names, median of %d:\n", names, rounds);
  Report("draw", names, draw_alone);
  Report("--slips", names, text);
  Report("--print", names, pdf);
  const double cpu = pdf.cpu_seconds - start.cpu_seconds;
  std::printf(
      "  --print past its start (%.2f s CPU for two slips): CPU %.3f ms a "
      "slip (target <= %.3f), PDF %.1f MiB, peak %.1f MiB (target <= %.0f)\n",
      start.cpu_seconds, 1e3 * cpu / names, 1e3 * kPrintSecondsPerSlip,
      std::filesystem::file_size(dir / "s.pdf") / 1048576.0, pdf.peak_mib,
      kPrintPeakMib);
  std::fflush(stdout);
}

}  // namespace
}  // namespace frostle

int main(int argc, char** argv) {
  std::vector<int> sizes = {1'000, 100'000};
  int rounds = 3;
  std::string draw = FROSTLE_DRAW_PATH;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.starts_with("--sizes=")) {
      sizes.clear();
      for (size_t at = 8; at <= arg.size(); at = arg.find(',', at) + 1) {
        sizes.push_back(std::stoi(arg.substr(at)));
        if (arg.find(',', at) == std::string::npos) break;
      }
    } else if (arg.starts_with("--rounds=")) {
      rounds = std::stoi(arg.substr(9));
    } else if (arg.starts_with("--draw=")) {
      draw = arg.substr(7);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--sizes=N,M] [--rounds=N] "
                   "[--draw=PATH]\n",
                   argv[0]);
      return 2;
    }
  }
  for (int names : sizes) frostle::ReportSlips(draw, names, rounds);
}
