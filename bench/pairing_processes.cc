// SPDX-License-Identifier: MIT
#include "bench/pairing_processes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "bench/process_benchmark.h"
#include "testing/party_shapes.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

// The median wall and CPU time of rounds runs of args.
ProcessCost MedianOf(const std::vector<std::string>& args, int rounds,
                     int status) {
  // Wall and CPU times are kept apart, so the two medians may come from different rounds. A run
  // that ends with a status other than the one asked for stops the whole benchmark inside
  // RunProcess.
  std::vector<double> seconds, cpu;
  double peak = 0;
  for (int round = 0; round < rounds; ++round) {
    const ProcessCost cost = RunProcess(args, status);
    seconds.push_back(cost.seconds);
    cpu.push_back(cost.cpu_seconds);
    peak = std::max(peak, cost.peak_mib);
  }
  // The peak is the highest of the rounds, not their median. Median reads the middle element of
  // its list, so rounds must be at least 1.
  return {Median(seconds), Median(cpu), peak};
}

// A party to decide, and the CPU time its decision is measured against.
struct Shaped {
  PartyShape party;
  double target;  // seconds
};

// Builds the list of hard parties, runs the program on each from files, and prints each cost as it
// comes. The targets are only printed: a slow decision doesn't stop the run.
void ReportShapes(const std::string& draw, int rounds) {
  std::vector<Shaped> shapes;
  for (int people : {13, 30, 300}) {
    for (bool by_receivers : {false, true}) {
      shapes.push_back({OnlyEachOther(people, by_receivers), 0.1});
    }
  }
  for (const PartyShape& party :
       {Ladder(10, true), Ladder(50, true), Circle(20, true), Circle(100, true),
        TrianglesInAString(7, true), TrianglesInAString(33, true),
        TrianglesJoinedByAPath(14, true), TrianglesJoinedByAPath(94, true),
        OneBetweenTriangles(7, true), OneBetweenTriangles(33, true)}) {
    shapes.push_back({party, 1.0});
  }
  // The seeds fix the random ties, so each run of the benchmark meets the same parties: six seeds,
  // five sizes and two densities give 60 of them.
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (int people : {20, 28, 35, 60, 100}) {
      shapes.push_back({RandomSparse(people, 2, 7, seed, true), 1.0});
      shapes.push_back({RandomSparse(people, 2, 3, seed, true), 1.0});
    }
  }
  double slowest = 0;
  for (const Shaped& shape : shapes) {
    // Each party gets a directory of its own, since the file names are the same for all of them.
    TempDir dir;
    WriteFileBytes(dir / "party.txt", shape.party.NamesText());
    WriteFileBytes(dir / "avoid.txt", shape.party.AvoidText());
    // Some of these parties may have no pairing, so kDecided takes exit status 5 as well as 0; any
    // other status ends the benchmark.
    const ProcessCost cost = MedianOf({draw, "-s1", "--no-mutual", "--avoid",
                                       dir / "avoid.txt", dir / "party.txt"},
                                      rounds, kDecided);
    // Costs are compared as shares of their own targets: 0.05 s against 0.1 s counts as 0.50, and
    // so outweighs 0.4 s against 1 s, which is 0.40.
    slowest = std::max(slowest, cost.cpu_seconds / shape.target);
    std::printf(
        "%-34s %3zu people: %6.1f ms, CPU %6.1f ms (target < %.0f ms)\n",
        shape.party.what.c_str(), shape.party.names.size(), 1e3 * cost.seconds,
        1e3 * cost.cpu_seconds, 1e3 * shape.target);
  }
  std::printf("slowest decision: %.2f of its target (CPU time)\n", slowest);
}

// A names file of lines lines, "Anna" on 45% of them at random.
void WriteAnnaFile(const std::string& path, int lines) {
  // A fixed seed gives the same file each time, so that figures from different runs can be
  // compared.
  std::mt19937 random(45);
  std::ofstream out(path, std::ios::binary);
  for (int k = 0; k < lines; ++k) {
    if (random() % 100 < 45) {
      out << "Anna\n";
    } else {
      // The line number keeps each guest's name different from the others, so "Anna" is the one
      // name that repeats.
      out << "Guest " << k << '\n';
    }
  }
}

// At path, four avoid lines for each giver of the names file at
// names_path: a random other each.
void WriteAvoidFile(const std::string& names_path, const std::string& path) {
  std::vector<std::string> names;
  std::ifstream in(names_path);
  for (std::string line; std::getline(in, line);) names.push_back(line);
  // Seeded with a constant, so the same names file gives the same avoid lines.
  std::mt19937 random(4);
  std::ofstream out(path, std::ios::binary);
  for (size_t giver = 0; giver < names.size(); ++giver) {
    for (int k = 0; k < 4; ++k) {
      const size_t receiver = random() % names.size();
      // A giver who picks themselves loses that line instead of picking again, and the same
      // receiver may come up twice, so four is the most lines a giver gets.
      if (receiver != giver) {
        out << names[giver] << '\t' << names[receiver] << '\n';
      }
    }
  }
}

// Prints other's cost and its ratios to plain, for wall and CPU time. Both must come from the same
// number of names for the ratio to tell the price of the options alone.
void Compare(const char* what, const ProcessCost& plain,
             const ProcessCost& other) {
  std::printf(
      "  %s: %.0f ms, CPU %.0f ms, peak %.1f MiB; / plain %.2f (CPU "
      "%.2f, target <= 3)\n",
      what, 1e3 * other.seconds, 1e3 * other.cpu_seconds, other.peak_mib,
      other.seconds / plain.seconds, other.cpu_seconds / plain.cpu_seconds);
}

// Works in two halves, each with its own plain draw as the base: first files of the full number of
// lines, then a party a tenth as large with avoid lines.
void ReportLarge(const std::string& draw, int rounds, int lines) {
  TempDir dir;
  const std::string anna = dir / "anna.txt", party = dir / "party.txt";
  WriteAnnaFile(anna, lines);
  // With no line in the avoid file, the run shows what the option costs by itself.
  WriteFileBytes(dir / "empty.txt", "");
  const ProcessCost plain = MedianOf({draw, "-s1", anna}, rounds, 0);
  std::printf(
      "\"Anna\" on 45%% of %d lines: plain %.0f ms, CPU %.0f ms, peak "
      "%.1f MiB\n",
      lines, 1e3 * plain.seconds, 1e3 * plain.cpu_seconds, plain.peak_mib);
  Compare(
      "--avoid (empty)", plain,
      MedianOf({draw, "-s1", "--avoid", dir / "empty.txt", anna}, rounds, 0));
  WriteNamesFile(party, lines);
  Compare("plain, all names different", plain,
          MedianOf({draw, "-s1", party}, rounds, 0));
  // With 1,000,000 lines this makes 100,000 names and up to 400,000 avoid lines.
  const int names = lines / 10;
  // Replaces the larger party at the same path, so the runs on that one must be over by now.
  // WriteAvoidFile reads the names back from here, and so has to follow.
  WriteNamesFile(party, names);
  WriteAvoidFile(party, dir / "avoid.txt");
  // The smaller party needs a plain draw of its own: against the larger one, the ratios would mix
  // the change of size with the cost of the options.
  const ProcessCost few = MedianOf({draw, "-s1", party}, rounds, 0);
  std::printf("%d names, %d avoid lines: plain %.0f ms, CPU %.0f ms\n", names,
              4 * names, 1e3 * few.seconds, 1e3 * few.cpu_seconds);
  Compare(
      "--avoid", few,
      MedianOf({draw, "-s1", "--avoid", dir / "avoid.txt", party}, rounds, 0));
  Compare("--avoid --no-mutual", few,
          MedianOf(
              {draw, "-s1", "--no-mutual", "--avoid", dir / "avoid.txt", party},
              rounds, 0));
}

// names names drawn with the avoid lines of files earlier draws of the
// same names, each a random derangement, against a plain draw: the runs
// interleaved, rounds of each.
void ReportEarlierDraws(const std::string& draw, int rounds, int names,
                        int files) {
  TempDir dir;
  const std::string party = dir / "party.txt";
  WriteNamesFile(party, names);
  std::vector<std::string> avoid_run = {draw, "-s1", "-o", dir / "avoided.txt"};
  for (int file = 0; file < files; ++file) {
    const std::string earlier = dir / ("earlier-" + std::to_string(file));
    // The earlier draws take the seeds from 2 on, for four files 2 to 5, so none shares seed 1
    // with the timed runs. They are made before the timing starts.
    RunProcess({draw, "-s" + std::to_string(file + 2), "-o", earlier, party});
    // Each earlier draw adds its own --avoid to the command line; the names file goes last, once
    // all of them are in.
    avoid_run.insert(avoid_run.end(), {"--avoid", earlier});
  }
  avoid_run.push_back(party);
  const std::vector<std::string> plain_run = {draw, "-s1", "-o",
                                              dir / "plain.txt", party};
  std::vector<double> plain, avoid, plain_cpu, avoid_cpu;
  // Taking turns lets a slow spell of the machine fall on both commands instead of on one, which
  // would bend the ratio.
  for (int round = 0; round < rounds; ++round) {
    const ProcessCost plain_cost = RunProcess(plain_run);
    const ProcessCost avoid_cost = RunProcess(avoid_run);
    plain.push_back(plain_cost.seconds);
    avoid.push_back(avoid_cost.seconds);
    plain_cpu.push_back(plain_cost.cpu_seconds);
    avoid_cpu.push_back(avoid_cost.cpu_seconds);
  }
  std::printf(
      "%d names, %d earlier draws avoided (%d lines), median of %d: plain "
      "%.0f ms, --avoid %.0f ms; / plain %.2f (CPU %.0f ms, %.0f ms: %.2f); "
      "target <= 3\n",
      names, files, files * names, rounds, 1e3 * Median(plain),
      1e3 * Median(avoid), Median(avoid) / Median(plain),
      1e3 * Median(plain_cpu), 1e3 * Median(avoid_cpu),
      Median(avoid_cpu) / Median(plain_cpu));
}

// Writes a party of people people who may give only along ties (each both
// ways when both_ways): its names file and an avoid file of every other
// pair, giver by giver.
void WriteTiedParty(const TempDir& dir, int people, const Ties& ties,
                    bool both_ways) {
  // A table of people by people flags, indexed by giver and then receiver. A tie listed twice just
  // sets its flag again.
  std::vector<std::vector<char>> tied(people, std::vector<char>(people));
  for (const auto& [from, to] : ties) {
    tied[from][to] = 1;
    if (both_ways) tied[to][from] = 1;
  }
  std::ofstream names(dir / "party.txt", std::ios::binary);
  std::ofstream avoid(dir / "avoid.txt", std::ios::binary);
  for (int giver = 0; giver < people; ++giver) {
    names << 'P' << giver + 1 << '\n';
    for (int receiver = 0; receiver < people; ++receiver) {
      // What is written is the complement of the ties: among 2,000 people, a giver with four ties
      // gets 1,995 avoid lines. The pair of a person with themselves is left out.
      if (receiver != giver && !tied[giver][receiver]) {
        avoid << 'P' << giver + 1 << "\tP" << receiver + 1 << '\n';
      }
    }
  }
}

// Sparse parties of people people drawn with --no-mutual, past the
// passes: a circle with chords and random ties, each within a second.
void ReportSparseParts(const std::string& draw, int rounds, int people) {
  struct Sparse {
    std::string what;
    Ties ties;
    bool both_ways;
  };
  // The ties of the circle are used in the direction listed; the random ones are opened both ways.
  const std::vector<Sparse> parties = {
      {"circle and chords", CircleAndChordsTies(people), false},
      {"random, 3 to 4 ties each", RandomSparseTies(people, 3, 4, 1), true},
      {"random, 4 ties each", RandomSparseTies(people, 4, 4, 1), true}};
  for (const Sparse& party : parties) {
    TempDir dir;
    WriteTiedParty(dir, people, party.ties, party.both_ways);
    // Each of these parties is expected to be drawn: the status must be 0, and 5 would end the
    // benchmark here, unlike in ReportShapes.
    const ProcessCost cost =
        MedianOf({draw, "-s1", "--no-mutual", "--avoid", dir / "avoid.txt",
                  "-o", dir / "drawn.txt", dir / "party.txt"},
                 rounds, 0);
    std::printf(
        "%d people, %s, --no-mutual: %.0f ms, CPU %.0f ms, peak %.1f MiB "
        "(target < 1000 ms)\n",
        people, party.what.c_str(), 1e3 * cost.seconds, 1e3 * cost.cpu_seconds,
        cost.peak_mib);
  }
}

}  // namespace

// Runs the reports one after another. With lines at 0 or below the large files are skipped; the
// earlier draws get at least five rounds, however few are asked for.
void ReportPairings(const std::string& draw, int rounds, int lines) {
  ReportShapes(draw, rounds);
  if (lines > 0) ReportLarge(draw, rounds, lines);
  ReportEarlierDraws(draw, std::max(rounds, 5), 100'000, 4);
  ReportSparseParts(draw, rounds, 2'000);
  std::fflush(stdout);
}

}  // namespace frostle
