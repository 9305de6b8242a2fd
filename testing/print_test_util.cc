// SPDX-License-Identifier: MIT
#include "testing/print_test_util.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "testing/test_util.h"

// Runs pdftotext and pdftoppm and turns what they print into text, word boxes and grey pixels that
// a test can measure. RunProgram is the base of it all: it starts the child and gathers its output
// until the end. Pages count from 0 here and from 1 in the tools, hence the page + 1 in each
// caller. DashedLines finds the lines in a rendered page, and DashedLinesTold reads their number
// out of words, so that the two can be compared.
extern char** environ;

namespace frostle {
namespace {

// Without a '=', find gives npos and the whole string is the name, so "HOME" and "HOME=/root" both
// give "HOME".
std::string_view NameOf(std::string_view variable) {
  return variable.substr(0, variable.find('='));
}

std::string Number(double value) {
  return std::to_string(static_cast<int64_t>(value));
}

// Whether row y of page, from left up to right, is dashes: runs of ink and
// of paper in turn, none longer than 4 pixels (4 points), as many as a
// dash of 3 points and a gap of 2 make.
bool IsDashed(const GreyPage& page, int y, int left, int right) {
  // The pixel at left opens the first run, so the loop starts one further on and compares each
  // pixel with the one before it.
  std::vector<int> runs = {1};
  for (int x = left + 1; x < right; ++x) {
    if ((page.at(x, y) < 250) == (page.at(x - 1, y) < 250)) {
      ++runs.back();
    } else {
      runs.push_back(1);
    }
  }
  // The first and the last run may be cut short.
  const int dashes = (right - left) / 5;
  // A row 100 pixels wide should hold 20 dashes, so 40 runs; four fifths of them, 32, are enough.
  // At least 3 runs are needed in any case, so that a middle is left once the two end runs are set
  // aside below.
  if (runs.size() < 3 || static_cast<int>(runs.size()) < 2 * dashes * 4 / 5) {
    return false;
  }
  return std::all_of(runs.begin() + 1, runs.end() - 1,
                     [](int run) { return run <= 4; });
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& env) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    // Inherited variables that env names are left out here, so that none stands twice; a bare name
    // is not added back below, which unsets it.
    if (std::none_of(env.begin(), env.end(), [&](const std::string& change) {
          return NameOf(change) == NameOf(*variable);
        })) {
      variables.emplace_back(*variable);
    }
  }
  for (const std::string& change : env) {
    if (change.find('=') != std::string::npos) variables.push_back(change);
  }
  std::vector<char*> envp, args;
  // The pointers are taken only once variables is complete: a vector that grows moves its strings
  // and would leave them dangling.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t child = -1;
  // posix_spawnp returns its error instead of setting errno. The result is kept until both ends of
  // the pipe are closed, so that throwing leaks neither.
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr,
                                   args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buffer[65536];
  // read reports the end only when no write end is open, which is why the parent closed its own
  // first. Reading comes before waitpid because a child with more output than the pipe holds would
  // block, and never exit.
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<size_t>(got));
  }
  ::close(fds[0]);
  if (spawned != 0) throw std::runtime_error("cannot run " + argv[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The box goes to pdftotext in whole pixels, which are points at its default of 72 dots an inch: x
// is cut and width rounded up, so x 10.5 and width 20.2 become 10 and 21.
std::string TextIn(const std::string& pdf, int64_t page, const Rect& box) {
  const std::string number = std::to_string(page + 1);
  // -layout keeps the hyphen of a line broken after one.
  return RunProgram({"pdftotext", "-layout", "-enc", "UTF-8", "-f", number,
                     "-l", number, "-x", Number(box.x), "-y", Number(box.y),
                     "-W", Number(std::ceil(box.width)), "-H",
                     Number(std::ceil(box.height)), pdf, "-"})
      .out;
}

std::vector<Word> WordsOn(const std::string& pdf, int64_t page) {
  const std::string number = std::to_string(page + 1);
  const std::string html = RunProgram({"pdftotext", "-bbox", "-enc", "UTF-8",
                                       "-f", number, "-l", number, pdf, "-"})
                               .out;
  // Groups 1 to 4 are the edges and group 5 the text. The greedy (.*) cannot run on into the next
  // word, since '.' matches no line break and pdftotext puts each word on its own line.
  static const std::regex kWord(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" )re"
      R"re(yMax="([-\d.]+)">(.*)</word>)re");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kWord);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const double x = std::stod(m[1]), y = std::stod(m[2]);
    // The edges become a corner and a size: xMin 10 and xMax 25 give x 10 and width 15.
    words.push_back(
        {{x, y, std::stod(m[3]) - x, std::stod(m[4]) - y}, m[5].str()});
  }
  return words;
}

int Characters(const std::string& text) {
  int characters = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    // Jumps to the ';' of an escape, which then counts as its one character: "A&amp;" gives 2.
    // Each '&' must therefore begin an escape that ends in ';'.
    if (text[at] == '&') at = text.find(';', at);
    // Every byte but those that continue a UTF-8 sequence begins one.
    characters += (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
  }
  return characters;
}

std::string Squeezed(const std::string& text) {
  // U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069 in UTF-8.
  static const std::vector<std::string> kMarks = {
      "\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d",
      "\u202e", "\u2066", "\u2067", "\u2068", "\u2069"};
  std::string squeezed;
  for (size_t at = 0; at < text.size();) {
    const auto mark =
        std::find_if(kMarks.begin(), kMarks.end(), [&](const std::string& m) {
          return std::string_view(text).substr(at).starts_with(m);
        });
    if (mark != kMarks.end()) {
      // A mark is skipped whole, all three of its bytes, as a part left behind would be broken
      // UTF-8.
      at += mark->size();
    } else {
      // The cast matters: isspace is undefined for the negative values that bytes of UTF-8 may
      // have as char.
      if (!std::isspace(static_cast<unsigned char>(text[at]))) {
        squeezed += text[at];
      }
      ++at;
    }
  }
  return squeezed;
}

GreyPage RenderPage(const std::string& pdf, int64_t page) {
  TempDir dir;
  const std::string number = std::to_string(page + 1);
  // With -singlefile the output is named page.pgm, without a page number, so its name is known
  // beforehand.
  const ProgramRun run =
      RunProgram({"pdftoppm", "-gray", "-r", "72", "-f", number, "-l", number,
                  "-singlefile", pdf, dir / "page"});
  if (run.status != 0) throw std::runtime_error("pdftoppm failed");
  std::istringstream file(ReadFileBytes(dir / "page.pgm"));
  std::string magic;
  int depth = 0;
  GreyPage grey;
  file >> magic >> grey.width >> grey.height >> depth;
  file.get();  // the one white-space byte before the pixels
  // A depth of 255 means one byte a pixel, which the size of the buffer below relies on.
  if (magic != "P5" || depth != 255) throw std::runtime_error("not a PGM");
  grey.pixels.resize(static_cast<size_t>(grey.width) * grey.height);
  file.read(reinterpret_cast<char*>(grey.pixels.data()),
            static_cast<std::streamsize>(grey.pixels.size()));
  return grey;
}

std::vector<int> DashedLines(const GreyPage& page, const Rect& slip) {
  const int left = int(slip.x + SlipLayout::kPadding) + 2;
  const int right = int(slip.right() - SlipLayout::kPadding) - 2;
  std::vector<int> lines;
  bool in_line = false;
  for (int y = int(slip.y) + 2; y < int(slip.bottom()) - 2; ++y) {
    const bool dashed = IsDashed(page, y, left, right);
    // Only the first row of a line is noted: when rows 40 and 41 are both dashed, 40 is kept and
    // in_line passes over 41.
    if (dashed && !in_line) lines.push_back(y);
    in_line = dashed;
  }
  return lines;
}

int DashedLinesTold(const std::string& words) {
  static const std::regex kFold(R"(along\s+its\s+(\w+\s+)?dashed\s+line(s?))");
  std::smatch m;
  if (!std::regex_search(words, m, kFold)) return -1;
  // Without a number word, "line" tells of one, while "lines" leaves the number open and gives -1.
  if (!m[1].matched) return m[2].length() == 0 ? 1 : -1;
  // The group takes in the white space after the word, so "two " is cut to "two" before the
  // search.
  const std::string number =
      m[1].str().substr(0, m[1].str().find_first_of(" \n"));
  const std::vector<std::string> numbers = {"one", "two", "three", "four"};
  const auto at = std::find(numbers.begin(), numbers.end(), number);
  // The list counts from 0, so "two", at 1, gives 2; a word that is not in it gives -1.
  return at == numbers.end() ? -1 : int(at - numbers.begin()) + 1;
}

}  // namespace frostle
