// SPDX-License-Identifier: MIT
#include "bench/process_benchmark.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testing/test_util.h"

namespace frostle {

// Measures whole processes from outside. RunProcess spawns a program with its output discarded,
// waits for it, and returns its wall time, CPU time and peak memory; a failed start or an
// unexpected exit status ends the benchmark. ReportProcesses writes a names file for each size,
// makes an earlier draw to avoid, then times a floor program and three kinds of draw in turn, and
// prints their medians and ratios.
ProcessCost RunProcess(const std::vector<std::string>& argv, int expected) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  // The pointers borrow the strings of argv, which outlive the call. The first is used as a path,
  // without a search of PATH, and the list must end with a null pointer.
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) !=
      0) {
    std::fprintf(stderr, "cannot run %s\n", args[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child; the totals getrusage keeps for children would mix in
  // earlier runs.
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  // A child ended by a signal fails whatever was expected. kDecided accepts 0 and 5; any other
  // expected value must match exactly.
  if (!WIFEXITED(status) ||
      (WEXITSTATUS(status) != expected &&
       (expected != kDecided ||
        (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 5)))) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // Linux gives ru_maxrss in KiB, hence the division to MiB.
  return {took.count(), cpu, usage.ru_maxrss / 1024.0};
}

// Sorts its own copy. Of an even count it takes the upper middle value, the third of four; the
// list must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A few hundred first names, numbered: "Kalina 123456".
void WriteNamesFile(const std::string& path, int names) {
  constexpr int kFirstNames = 400;
  const char* syllables[] = {"ka", "li", "na", "mo", "re", "tu",
                             "si", "an", "el", "da", "vi", "or"};
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < names; ++i) {
    std::string name;
    // Three syllables of two letters make each name: 399 gives "mo", then k = 40 gives "re" and k
    // = 10 gives "vi", so the line is "Morevi 399". The number after it keeps lines with the same
    // first name apart.
    for (int k = i % kFirstNames; name.size() < 6; k = k / 12 + 7) {
      name += syllables[k % 12];
    }
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    out << name << ' ' << i << '\n';
  }
}

void ReportProcesses(const std::string& draw, const std::vector<int>& sizes,
                     int rounds) {
  for (int size : sizes) {
    TempDir dir;
    const std::string names = dir / "party.txt";
    const std::string last_year = dir / "last-year.txt";
    WriteNamesFile(names, size);
    RunProcess({draw, "--seed", "2", names});
    // Moved aside because the timed draws of the same names file write to the default name again.
    std::filesystem::rename(dir / "frostled-party.txt", last_year);
    const auto results_size = std::filesystem::file_size(last_year);
    // The order is fixed: the figures below are read by index, 0 for the floor, 1 for plain, 2 for
    // --no-mutual and 3 for --avoid.
    const std::vector<std::vector<std::string>> runs = {
        {BLOCK_FLOOR_PATH, names, dir / "floor.txt",
         std::to_string(results_size)},
        {draw, "--seed", "1", names},
        {draw, "--seed", "1", "--no-mutual", names},
        {draw, "--seed", "1", "--avoid", last_year, names}};
    std::vector<std::vector<double>> times(runs.size()), cpus(runs.size()),
        peaks(runs.size());
    // Each round runs all four commands, so that a drift in the machine's speed touches them
    // alike.
    for (int round = 0; round < rounds; ++round) {
      for (size_t k = 0; k < runs.size(); ++k) {
        const ProcessCost child = RunProcess(runs[k]);
        times[k].push_back(child.seconds);
        cpus[k].push_back(child.cpu_seconds);
        peaks[k].push_back(child.peak_mib);
      }
    }
    double time[4], cpu[4], peak[4];
    for (size_t k = 0; k < runs.size(); ++k) {
      time[k] = Median(times[k]);
      cpu[k] = Median(cpus[k]);
      peak[k] = *std::max_element(peaks[k].begin(), peaks[k].end());
    }
    // The memory goal grows with the input: a names file of 2 MiB allows 3 x 2 + 16 = 22 MiB.
    const double file_mib = std::filesystem::file_size(names) / 1048576.0;
    std::printf(
        "frostle-draw on %d names (%.1f MiB), median of %d: floor %.0f ms, "
        "plain %.0f ms, --no-mutual %.0f ms, --avoid last year %.0f ms\n"
        "  plain / floor %.2f (target <= 1.30); no-mutual / plain %.2f "
        "(target <= 1.50); avoid / plain %.2f (target <= 2.00)\n"
        "  CPU time: floor %.0f ms, plain %.0f ms, --no-mutual %.0f ms, "
        "--avoid %.0f ms: plain / floor %.2f, no-mutual / plain %.2f, avoid "
        "/ plain %.2f\n"
        "  peak memory: plain %.1f MiB, --no-mutual %.1f MiB, --avoid %.1f "
        "MiB; target for plain <= 3 x file + 16 MiB = %.1f MiB\n",
        size, file_mib, rounds, 1e3 * time[0], 1e3 * time[1], 1e3 * time[2],
        1e3 * time[3], time[1] / time[0], time[2] / time[1], time[3] / time[1],
        1e3 * cpu[0], 1e3 * cpu[1], 1e3 * cpu[2], 1e3 * cpu[3], cpu[1] / cpu[0],
        cpu[2] / cpu[1], cpu[3] / cpu[1], peak[1], peak[2], peak[3],
        3 * file_mib + 16);
    std::fflush(stdout);
  }
}

}  // namespace frostle
