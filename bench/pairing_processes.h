// SPDX-License-Identifier: MIT
#ifndef FROSTLE_BENCH_PAIRING_PROCESSES_H_
#define FROSTLE_BENCH_PAIRING_PROCESSES_H_

#include <string>

namespace frostle {

// Times whole processes of draw, a frostle-draw, rounds times each: parties
// of 13 to 300 people of the shapes that are hard to decide (two who could
// only give to or get from each other, ladders, circles, triangles, random
// sparse ties), each against a second, or a tenth for the two; and
// draws of lines lines that go past the passes, against three times a
// plain draw: one name on 45% of the lines, and a tenth as many names with
// four avoid lines each; 100,000 names with four earlier draws of them
// avoided, against three times a plain draw; and sparse parties of 2,000
// people with --no-mutual, against a second each.
void ReportPairings(const std::string& draw, int rounds, int lines);

}  // namespace frostle

#endif  // FROSTLE_BENCH_PAIRING_PROCESSES_H_
