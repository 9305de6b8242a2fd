// frostle-draw: the draw engine from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "app/draw_cli.h"

int main(int argc, char** argv) {
  return frostle::RunDrawCli(std::vector<std::string>(argv + 1, argv + argc),
                             std::cout, std::cerr);
}
