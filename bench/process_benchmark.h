// SPDX-License-Identifier: MIT
#ifndef FROSTLE_BENCH_PROCESS_BENCHMARK_H_
#define FROSTLE_BENCH_PROCESS_BENCHMARK_H_

#include <string>
#include <vector>

namespace frostle {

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
