// SPDX-License-Identifier: MIT
// Decides parties that are hard to decide, in process, each on its own; and
// reports how evenly the draws of small tight parties spread over their
// pairings, where the passes decide and where the search does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "draw/random_source.h"
#include "pairing/pairing.h"
#include "testing/party_shapes.h"
#include "testing/party_tables.h"

namespace frostle {
namespace {

std::vector<PartyShape> HardParties() {
  std::vector<PartyShape> parties;
  for (int people : {13, 30, 300}) {
    parties.push_back(OnlyEachOther(people, false));
    parties.push_back(OnlyEachOther(people, true));
  }
  for (const PartyShape& party :
       {Ladder(10, true), Ladder(50, true), Circle(20, true), Circle(100, true),
        TrianglesInAString(7, true), TrianglesInAString(33, true),
        TrianglesJoinedByAPath(14, true), TrianglesJoinedByAPath(94, true),
        OneBetweenTriangles(7, true), OneBetweenTriangles(33, true)}) {
    parties.push_back(party);
  }
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    for (int people : {20, 28, 35, 100}) {
      parties.push_back(RandomSparse(people, 2, 7, seed, true));
      parties.push_back(RandomSparse(people, 2, 3, seed, true));
    }
  }
  return parties;
}

void RegisterDecisions() {
  for (const PartyShape& party : HardParties()) {
    benchmark::RegisterBenchmark(
        ("BM_Decide/" + party.what).c_str(),
        [party](benchmark::State& state) {
          PartyTables tables(party);
          Verdict verdict;
          for (auto _ : state) {
            verdict = Pairing(tables.exclusions(), tables.budget()).Decide();
          }
          state.SetLabel(verdict.kind == Verdict::Kind::kPossible ? "possible"
                         : verdict.kind == Verdict::Kind::kImpossible
                             ? "impossible"
                             : "UNDECIDED");
        })
        ->Unit(benchmark::kMillisecond);
  }
}

// The most and least often drawn of counts, over their mean.
std::pair<double, double> Spread(const std::map<Names, int>& counts,
                                 int draws) {
  const double mean = double(draws) / counts.size();
  int most = 0, least = draws;
  for (const auto& [receivers, count] : counts) {
    most = std::max(most, count);
    least = std::min(least, count);
  }
  return {most / mean, least / mean};
}

void ReportFairness() {
  for (const PartyShape& party : SmallTightParties()) {
    std::map<Names, int> by_passes, by_search;
    EachPairing(party, [&](const Names& receivers) {
      by_passes[receivers] = by_search[receivers] = 0;
      return true;
    });
    const int draws = 400 * static_cast<int>(by_search.size());
    int decided = 0;
    for (int seed = 1; seed <= draws; ++seed) {
      SeedRandomSource(seed);
      if (std::optional<Names> drawn = PartyTables(party).DrawByPasses()) {
        ++by_passes[*drawn];
        ++decided;
      }
      SeedRandomSource(seed);
      PartyTables tables(party);
      Pairing pairing(tables.exclusions(), tables.budget());
      pairing.Decide();
      ++by_search[tables.Find(pairing)];
    }
    const auto [search_most, search_least] = Spread(by_search, draws);
    std::printf(
        "%-24s %3zu pairings, %6d seeds: search %.2f..%.2f of the "
        "mean;",
        party.what.c_str(), by_search.size(), draws, search_least, search_most);
    if (decided > 0) {
      const auto [most, least] = Spread(by_passes, decided);
      std::printf(" passes decided %d: %.2f..%.2f\n", decided, least, most);
    } else {
      std::printf(" passes decided none\n");
    }
  }
  std::fflush(stdout);
}

}  // namespace
}  // namespace frostle

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  frostle::RegisterDecisions();
  frostle::ReportFairness();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
