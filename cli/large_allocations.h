// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_LARGE_ALLOCATIONS_H_
#define FROSTLE_CLI_LARGE_ALLOCATIONS_H_

#include <cstddef>

namespace frostle {

// Linked into a program (large_allocations.cc replaces operator new), every
// allocation of new of at least this many bytes asks for huge pages: the
// tables a draw makes for a million names then cost a page fault for each
// 2 MiB instead of each 4 KiB.
inline constexpr size_t kLargeAllocation = size_t{2} << 20;

}  // namespace frostle

#endif  // FROSTLE_CLI_LARGE_ALLOCATIONS_H_
