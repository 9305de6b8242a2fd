// SPDX-License-Identifier: MIT
// Decides parties that are hard to decide, in process, each on its own; and
// reports how evenly the draws of small tight parties spread over their
// pairings, where the passes decide and where the search does, and whether
// the draws of larger tight parties have forgotten where they started.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// How many givers of receivers give to a name after theirs in the file.
int Forwards(const PartyShape& party, const Names& receivers) {
  std::map<std::string, size_t> index;
  for (size_t k = 0; k < party.names.size(); ++k) index[party.names[k]] = k;
  int forwards = 0;
  for (size_t k = 0; k < receivers.size(); ++k) {
    forwards += index[receivers[k]] > k;
  }
  return forwards;
}

// Draws of tight parties past the passes, with seeds 1 to draws: the time
// a draw takes, and the mean and spread over the draws of how many give
// forwards, once as drawn and once with walks four times as long. Walks
// that have forgotten their start give the same mean either way: z, the
// difference in standard errors, stays within about 2.
void ReportMixing() {
  std::vector<std::pair<int, int>> band;
  for (int person = 0; person < 200; ++person) {
    for (int step = 1; step <= 12; ++step) {
      band.push_back({person, (person + step) % 200});
    }
  }
  const auto chords = [](int people, bool no_mutual) {
    return Tied("circle_and_chords_" + std::to_string(people), people,
                CircleAndChordsTies(people), false, no_mutual);
  };
  const std::vector<PartyShape> parties = {
      Circle(40, true),
      Circle(200, true),
      Tied("band_200_of_12", 200, band, false, false),
      RandomSparse(100, 2, 5, 1, true),
      chords(1000, true),
      chords(2000, true),
      chords(2000, false),
  };
  for (const PartyShape& party : parties) {
    PartyTables tables(party);
    double mean[2] = {}, variance[2] = {}, seconds[2] = {};
    const int draws = party.names.size() > 500 ? 20 : 100;
    for (int length = 0; length < 2; ++length) {
      std::vector<int> values;
      const auto start = std::chrono::steady_clock::now();
      for (int seed = 1; seed <= draws; ++seed) {
        PairingLimits limits;
        limits.choice.walk_length = length == 0 ? 1 : 4;
        limits.search_random = SearchRandom(Seed::Number(uint32_t(seed)));
        Pairing pairing(tables.exclusions(), tables.budget(), limits);
        if (pairing.Decide().kind != Verdict::Kind::kPossible) break;
        SeedRandomSource(uint32_t(seed));
        values.push_back(Forwards(party, tables.Find(pairing)));
      }
      seconds[length] = std::chrono::duration<double>(
                            std::chrono::steady_clock::now() - start)
                            .count() /
                        draws;
      if (values.size() < size_t(draws)) break;
      for (int value : values) mean[length] += double(value) / draws;
      for (int value : values) {
        variance[length] +=
            (value - mean[length]) * (value - mean[length]) / (draws - 1);
      }
    }
    const double error =
        std::sqrt(variance[0] / draws + variance[1] / draws) + 1e-9;
    std::printf(
        "%-22s %5zu names, %3d draws: forwards %.1f +- %.1f (x4: %.1f +- "
        "%.1f), z %.2f; %.3f s a draw (x4: %.3f s)\n",
        party.what.c_str(), party.names.size(), draws, mean[0],
        std::sqrt(variance[0]), mean[1], std::sqrt(variance[1]),
        std::fabs(mean[0] - mean[1]) / error, seconds[0], seconds[1]);
  }
  std::fflush(stdout);
}

}  // namespace
}  // namespace frostle

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  frostle::RegisterDecisions();
  frostle::ReportFairness();
  frostle::ReportMixing();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
