// SPDX-License-Identifier: MIT
#ifndef FROSTLE_BENCH_MEDIAN_REPORTER_H_
#define FROSTLE_BENCH_MEDIAN_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace frostle {

// Prints benchmarks as the console does and keeps, for each benchmark, its
// run, or with repetitions its median, for figures that compare two.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.aggregate_name.empty() || run.aggregate_name == "median") {
        const auto& name = run.run_name;
        medians_.insert_or_assign(name.args.empty()
                                      ? name.function_name
                                      : name.function_name + "/" + name.args,
                                  run);
      }
    }
  }

  // The real time of the benchmark named name ("BM_Draw/1000" with its
  // argument), or 0 when it did not run.
  double Time(const std::string& name) const {
    const auto run = medians_.find(name);
    return run == medians_.end() ? 0 : run->second.GetAdjustedRealTime();
  }

  // The counter of the benchmark named name, or 0.
  double Counter(const std::string& name, const std::string& counter) const {
    const auto run = medians_.find(name);
    if (run == medians_.end()) return 0;
    const auto value = run->second.counters.find(counter);
    return value == run->second.counters.end() ? 0 : double(value->second);
  }

 private:
  std::map<std::string, Run> medians_;
};

}  // namespace frostle

#endif  // FROSTLE_BENCH_MEDIAN_REPORTER_H_
