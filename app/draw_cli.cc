/*
 * Turns a command line into one run of the draw engine and an exit status. Help and version are
 * answered first, when they are the sole argument; other calls go through Parse, whose nullopt
 * ends the run with the usage on err and status 2. The random source is seeded before RunDraw
 * starts. RunDraw speaks through a StreamReporter and returns an outcome that ExitStatusFor maps
 * to a number, while a std::exception it throws becomes status 1.
 */
#include "app/draw_cli.h"

#include <charconv>
#include <exception>
#include <optional>

#include "draw/random_source.h"
#include "draw/results_file.h"
#include "draw/run_draw.h"

namespace frostle {
namespace {

constexpr const char* kUsage =
    "usage: frostle-draw [--seed N] NAMES_FILE\n"
    "Pairs every name in NAMES_FILE (one per line) with another and writes\n"
    "the pairs to frostled-NAMES_FILE beside it.\n"
    "  --seed N   seed the draw with N (0 to 4294967295) instead of the clock\n"
    "  --help     show this help\n"
    "  --version  show the version\n";

// Reports warnings on err and the completion, with the results path, on out.
class StreamReporter : public DrawReporter {
 public:
  StreamReporter(std::string results_path, std::ostream& out, std::ostream& err)
      : results_path_(std::move(results_path)), out_(out), err_(err) {}

  void SetStatus(std::string_view) override {}

  void ShowMessageBox(std::string_view text, std::string_view caption,
                      MessageKind kind) override {
    if (kind == MessageKind::Plain) {
      out_ << text << '\n' << results_path_ << '\n';
    } else {
      err_ << "frostle-draw: " << caption << ": " << text << '\n';
    }
  }

 private:
  std::string results_path_;
  // Both streams are held by reference and must outlive the reporter.
  std::ostream& out_;
  std::ostream& err_;
};

// For an unsigned type from_chars accepts digits alone, so a sign or a leading space fails. It
// stops at the first other character: "1x" leaves stop one short of end and is refused, and
// 4294967296 is refused as out of range.
std::optional<uint32_t> ParseSeed(const std::string& text) {
  uint32_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return seed;
}

struct Options {
  std::optional<uint32_t> seed;
  std::optional<std::string> names_path;
};

// The options in args, or nullopt when they are not of the usage's form.
std::optional<Options> Parse(const std::vector<std::string>& args) {
  Options options;
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!only_paths && arg == "--") {
      only_paths = true;
    } else if (!only_paths && arg == "--seed" && i + 1 < args.size()) {
      // Taking the value here keeps the loop from reading it as a path. A later --seed replaces an
      // earlier one, and a --seed in last place fails the i + 1 test and falls through to nullopt.
      options.seed = ParseSeed(args[++i]);
      if (!options.seed) return std::nullopt;
    } else if ((only_paths || !arg.starts_with("-") || arg == "-") &&
               !options.names_path) {
      // A lone "-" and an empty argument both count as paths; a second path is refused.
      options.names_path = arg;
    } else {
      return std::nullopt;
    }
  }
  if (!options.names_path) return std::nullopt;
  return options;
}

int ExitStatusFor(DrawOutcome outcome) {
  switch (outcome) {
    case DrawOutcome::Completed:
      return 0;
    case DrawOutcome::NoFileChosen:
      return 2;
    case DrawOutcome::FileNotFound:
      return 3;
    case DrawOutcome::TooFewNames:
      return 4;
    case DrawOutcome::DrawFailed:
      return 5;
    case DrawOutcome::SaveFailed:
      return 6;
  }
  // Reached by a value outside the enumerators above. Without a default case, compilers can warn
  // when a new outcome is not handled.
  return 1;
}

}  // namespace

int RunDrawCli(const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err) {
  if (args.size() == 1 && args[0] == "--help") {
    out << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "frostle-draw 2.0.1\n";
    return 0;
  }
  const std::optional<Options> options = Parse(args);
  if (!options) {
    err << kUsage;
    return 2;
  }
  // Tests for presence, not value, so --seed 0 does not fall back to the clock.
  if (options->seed) {
    SeedRandomSource(*options->seed);
  } else {
    SeedFromClock();
  }
  StreamReporter reporter(ResultsPathFor(*options->names_path), out, err);
  try {
    return ExitStatusFor(RunDraw(*options->names_path, reporter));
  } catch (const std::exception& error) {
    err << "frostle-draw: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace frostle
