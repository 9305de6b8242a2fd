// SPDX-License-Identifier: MIT
// The floor of frostle-draw: only its reads and writes, 256 bytes at a
// time. block_floor NAMES OUT SIZE reads NAMES to its end and writes SIZE
// bytes to a new OUT.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  char block[256] = {};
  const int in = open(argv[1], O_RDONLY);
  if (in < 0) return 1;
  while (read(in, block, sizeof block) > 0) {
  }
  close(in);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0) return 1;
  for (long left = std::atol(argv[3]); left > 0;) {
    const ssize_t wrote = write(out, block, left < 256 ? left : 256);
    if (wrote <= 0) return 1;
    left -= wrote;
  }
  return close(out) == 0 ? 0 : 1;
}
