// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <getopt.h>

#include <charconv>

namespace frostle {

const std::string_view kCliHelp =
    "Usage: frostle-draw [OPTION]... NAMES_FILE\n"
    "Pairs every name in NAMES_FILE (one per line) with another and writes\n"
    "the pairs to frostled-NAMES_FILE beside it.\n"
    "\n"
    "  -s, --seed=N      draw with seed N (0 to 4294967295), as a draw with\n"
    "                    --show-seed said; else the seed is random\n"
    "      --show-seed   print the seed of the draw on standard error\n"
    "      --slips=DIR   also write into DIR one file per giver that names\n"
    "                    only whom they give to\n"
    "      --avoid=FILE  never pair a giver with the receiver on the same\n"
    "                    line of FILE (GIVER<TAB>RECEIVER, as in last\n"
    "                    year's results file); may be given again\n"
    "      --no-mutual   let no two people give to each other; with either,\n"
    "                    a draw goes on past 50 tries and then searches\n"
    "      --no-clobber  refuse to replace an existing results file\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "Example: frostle-draw --slips slips --avoid frostled-2025.txt 2026.txt\n"
    "\n"
    "Exit status: 0 drawn; 1 read or write error; 2 wrong arguments; 3 a\n"
    "file cannot be opened; 4 fewer than two names; 5 no pairing found;\n"
    "6 the results or slips cannot be saved.\n";

namespace {

enum LongOnly {
  kShowSeed = 256,
  kSlips,
  kAvoid,
  kNoMutual,
  kNoClobber,
  kVersion
};

constexpr option kOptions[] = {
    {"seed", required_argument, nullptr, 's'},
    {"show-seed", no_argument, nullptr, kShowSeed},
    {"slips", required_argument, nullptr, kSlips},
    {"avoid", required_argument, nullptr, kAvoid},
    {"no-mutual", no_argument, nullptr, kNoMutual},
    {"no-clobber", no_argument, nullptr, kNoClobber},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

std::optional<uint32_t> ParseSeed(std::string_view text) {
  uint32_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return seed;
}

// What getopt_long found wrong with the option before argv[optind].
std::string OptionError(int found, char** argv) {
  const std::string arg = argv[optind - 1];
  const bool is_long = arg.starts_with("--");
  if (found == ':') {
    return is_long ? "option '" + arg + "' requires an argument"
                   : std::string("option requires an argument -- '") +
                         static_cast<char>(optopt) + "'";
  }
  if (!is_long)
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  if (optopt != 0) {
    return "option '" + arg.substr(0, arg.find('=')) +
           "' doesn't allow an argument";
  }
  return "unrecognized option '" + arg + "'";
}

}  // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("frostle-draw"));
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;

  CliOptions options;
  optind = 0;  // starts getopt afresh
  opterr = 0;  // errors are worded here
  for (int found; (found = getopt_long(argc, argv.data(), ":hs:", kOptions,
                                       nullptr)) != -1;) {
    switch (found) {
      case 's':
        options.seed = ParseSeed(optarg);
        if (!options.seed) {
          return {std::nullopt, std::string("invalid seed '") + optarg +
                                    "': give a number from 0 to 4294967295"};
        }
        break;
      case kShowSeed:
        options.show_seed = true;
        break;
      case kSlips:
        options.slips_folder = optarg;
        break;
      case kAvoid:
        options.avoid_files.push_back(optarg);
        break;
      case kNoMutual:
        options.no_mutual = true;
        break;
      case kNoClobber:
        options.no_clobber = true;
        break;
      case 'h':
        options.action = CliOptions::Action::kHelp;
        break;
      case kVersion:
        if (options.action == CliOptions::Action::kDraw) {
          options.action = CliOptions::Action::kVersion;
        }
        break;
      default:
        return {std::nullopt, OptionError(found, argv.data())};
    }
  }
  if (options.action != CliOptions::Action::kDraw) return {options, ""};
  if (optind == argc) return {std::nullopt, "missing NAMES_FILE"};
  if (optind + 1 < argc) {
    return {std::nullopt,
            std::string("extra operand '") + argv[optind + 1] + "'"};
  }
  options.names_path = argv[optind];
  return {options, ""};
}

}  // namespace frostle
