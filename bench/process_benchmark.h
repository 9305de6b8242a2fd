// SPDX-License-Identifier: MIT
#ifndef FROSTLE_BENCH_PROCESS_BENCHMARK_H_
#define FROSTLE_BENCH_PROCESS_BENCHMARK_H_

#include <string>
#include <vector>

namespace frostle {

// What a process took: wall time, CPU time (user and system: what a busy
// machine does not add) and peak memory.
struct ProcessCost {
  double seconds;
  double cpu_seconds;
  double peak_mib;
};

// A status for RunProcess: drawn (0) or refused (5), either.
inline constexpr int kDecided = -1;

// Runs argv with its output thrown away and tells what it took; ends the
// benchmark when it cannot run or does not exit with status.
ProcessCost RunProcess(const std::vector<std::string>& argv, int status = 0);

// The median of values, which must not be empty.
double Median(std::vector<double> values);

// Writes a names file of names numbered first names: "Kalina 123456".
void WriteNamesFile(const std::string& path, int names);

// Times whole processes of draw, a frostle-draw, on names files of each of
// sizes (names), rounds times each, interleaved with the floor program that
// makes only the same reads and writes: the plain run, --no-mutual, and --avoid
// with last year's results. Prints each run's median time against its
// target and its peak memory against 3 x file + 16 MiB.
void ReportProcesses(const std::string& draw, const std::vector<int>& sizes,
                     int rounds);

}  // namespace frostle

#endif  // FROSTLE_BENCH_PROCESS_BENCHMARK_H_
