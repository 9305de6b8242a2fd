// SPDX-License-Identifier: MIT
// What the printed slips show, checked from outside with poppler's tools:
// the text of each slip, the fonts, the metadata, the pages as pictures
// and their paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "slips/paper.h"
#include "slips/slip_layout.h"
#include "testing/cli_test_util.h"
#include "testing/print_test_util.h"

namespace frostle {
namespace {

// Names in several scripts, with markup that must print as it is, bytes
// that are not UTF-8, and names of 200 characters: words, one long word,
// and Chinese characters.
std::vector<std::string> Names() {
  // Both loops overshoot and are cut below: eight times 26 letters and spaces make 208, twelve
  // times 18 letters make 216.
  std::string words, word, cjk;
  while (words.size() < 200) words += "Maximiliane von Hohenberg ";
  while (word.size() < 200) word += "Wolfeschlegelstein";
  // Four characters fifty times make 200 characters. They take three bytes each in UTF-8, 600 in
  // all, so this one must not be cut to 200 bytes like the others.
  for (int i = 0; i < 50; ++i) cjk += "\u5c71\u7530\u592a\u90ce";
  words.resize(200);
  word.resize(200);
  // The literal with the stray byte is split in two because a hex escape takes in all hex digits
  // that follow, and the B of "Byte" is one.
  return {words,
          "\u5c71\u7530\u592a\u90ce",
          "Zo\u00eb & <b>\u00c5ngstr\u00f6m</b>",
          word,
          "\u0645\u062d\u0645\u062f \u0639\u0644\u064a",
          cjk,
          "\u00c9mile Zola-Dubois",
          "Bad\xff"
          "Byte",
          "Anna Lee"};
}

// The names as printed: what is not UTF-8 as U+FFFD.
std::string Shown(std::string name) {
  // Ends because the UTF-8 form of U+FFFD, EF BF BD, holds no FF byte: each turn leaves one fewer
  // to find.
  for (size_t at; (at = name.find('\xff')) != std::string::npos;) {
    name.replace(at, 1, "\ufffd");
  }
  return name;
}

// The pairs of a results file, in its order.
std::vector<std::pair<std::string, std::string>> Pairs(
    const std::string& results) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::istringstream lines(results);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    // The first tab parts giver from receiver, so this works for names without tabs, such as those
    // used here.
    const size_t tab = line.find('\t');
    pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return pairs;
}

// A draw of Names() printed on A4 with a note, once for all tests.
class PrintTest : public ::testing::Test {
 protected:
  // One run serves all the tests of this fixture, which read the files in dir_ and must not change
  // them.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::string names;
    for (const std::string& name : Names()) names += name + "\n";
    WriteFileBytes(*dir_ / "party.txt", names);
    // Without --output the results land beside the names file as frostled-party.txt, where the
    // tests look for the pairs. The fixed seed keeps the draw the same from run to run.
    const CliRun run = RunCli({"-s3", "--paper=a4", "--note", kNote, "--print",
                               *dir_ / "slips.pdf", *dir_ / "party.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  static void TearDownTestSuite() { delete dir_; }

  static std::string Pdf() { return *dir_ / "slips.pdf"; }

  // The tags and the ampersand must come out as typed, not as italics or an entity, and the euro
  // sign is outside ASCII.
  static constexpr char kNote[] = "Budget 20 \u20ac, <i>24 December</i> & more";
  static TempDir* dir_;
};

TempDir* PrintTest::dir_ = nullptr;

TEST_F(PrintTest, EachSlipShowsItsGiverOutsideAndItsReceiverInside) {
  const SlipLayout layout(PaperNamed("a4")->width, PaperNamed("a4")->height);
  const auto pairs = Pairs(ReadFileBytes(*dir_ / "frostled-party.txt"));
  const std::vector<std::string> names = Names();
  // Checked first, as names is indexed by the position of a pair below.
  ASSERT_EQ(pairs.size(), names.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const auto& [giver, receiver] = pairs[i];
    SCOPED_TRACE("slip " + std::to_string(i) + " of " + giver);
    // In the order of the names file.
    EXPECT_EQ(giver, names[i]);
    // Slips fill a page before the next begins, with pages and places counted from 0. If four went
    // on a page, slip 5 would be on page 1 at place 1.
    const int64_t page = static_cast<int64_t>(i) / layout.SlipsPerPage();
    const Rect slip = layout.Slip(static_cast<int>(i) % layout.SlipsPerPage());
    // The whole text of the front is compared, so a receiver's name showing on the outside would
    // fail here. Both sides are squeezed, so spacing does not matter.
    EXPECT_EQ(Squeezed(TextIn(Pdf(), page, SlipLayout::Front(slip))),
              Squeezed(Shown(giver) + "Open in private"));
    EXPECT_EQ(
        Squeezed(TextIn(Pdf(), page, SlipLayout::Message(slip))),
        Squeezed("You are the Secret Santa of" + Shown(receiver) + kNote));
    // The flap must carry no text at all.
    EXPECT_EQ(Squeezed(TextIn(Pdf(), page, SlipLayout::Flap(slip))), "");
  }
}

TEST_F(PrintTest, EmbedsEveryFont) {
  const ProgramRun fonts = RunProgram({"pdffonts", Pdf()});
  ASSERT_EQ(fonts.status, 0);
  std::istringstream lines(fonts.out);
  std::string header, rule, line;
  // pdffonts prints a line of column titles and a line of dashes before the fonts.
  std::getline(lines, header);
  std::getline(lines, rule);
  // The columns are aligned, so the place of "emb" in the titles is where "yes" or "no" stands in
  // the lines below.
  const size_t embedded = header.find("emb");
  ASSERT_NE(embedded, std::string::npos) << header;
  int count = 0;
  bool chinese = false;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(line.substr(embedded, 3), "yes") << line;
    chinese = chinese || line.find("CJK") != std::string::npos;
  }
  // Without this an empty list of fonts would pass, as the loop above would check nothing.
  EXPECT_GT(count, 0);
  EXPECT_TRUE(chinese) << "no font for Chinese: install fonts-noto-cjk\n"
                       << fonts.out;
}

TEST_F(PrintTest, NamesNobodyInItsMetadata) {
  const ProgramRun info = RunProgram({"pdfinfo", Pdf()});
  ASSERT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("Title:           Secret Santa slips\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("Creator:         frostle-draw\n"), std::string::npos)
      << info.out;
  // Also looks for the first and last four bytes of a name, so that a shortened one is found too.
  // All the names are longer than four bytes; with a shorter one, size() - 4 would wrap around.
  for (std::string name : Names()) {
    name = Shown(name);
    for (const std::string& part :
         {name, name.substr(0, 4), name.substr(name.size() - 4)}) {
      EXPECT_EQ(info.out.find(part), std::string::npos) << part;
    }
  }
}

// Pixels of a rendered page that are not white, in a box of pixel rows
// and columns.
int InkIn(const GreyPage& page, int left, int top, int right, int bottom) {
  // Both ends of the box are counted, so x - 1 to x + 1 is three columns. The box must lie within
  // the page. Greys of 250 and up pass as blank, which leaves room for faint smoothing.
  int ink = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) ink += page.at(x, y) < 250;
  }
  return ink;
}

TEST_F(PrintTest, DrawsCutLinesThatNothingComesNear) {
  const SlipLayout layout(PaperNamed("a4")->width, PaperNamed("a4")->height);
  const Rect grid = layout.Grid();
  // Pixel rows and columns within the grid, and the breadth of the blank
  // band on either side of a cut line, less a pixel for the line itself
  // and one for where the padding ends.
  const int top = int(grid.y) + 2, bottom = int(grid.bottom()) - 2;
  const int left = int(grid.x) + 2, right = int(grid.right()) - 2;
  const int band = int(SlipLayout::kPadding) - 2;
  std::vector<int> xs, ys;
  // Cuts are in points and are used as pixel positions straight away, so the page has to be
  // rendered at one pixel to the point.
  for (double x : layout.VerticalCuts()) xs.push_back(int(std::lround(x)));
  for (double y : layout.HorizontalCuts()) ys.push_back(int(std::lround(y)));
  for (int64_t p = 0; p < layout.PageCount(Names().size()); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    // A copy that can be changed: the lines are wiped out of it further down.
    GreyPage page = RenderPage(Pdf(), p);
    // A4 is 595.276 points wide, so a narrower picture would be at another scale and the positions
    // below would miss.
    ASSERT_GE(page.width, 595);
    // Each line is there; then it is wiped out, so that the bands beside
    // the lines across it are blank too.
    for (int x : xs) {
      // The box is three pixels wide and has bottom - top + 1 rows, so a line with one dark pixel
      // in each row just passes: with top 20 and bottom 100 that is 81, and more than 80 are asked
      // for.
      EXPECT_GT(InkIn(page, x - 1, top, x + 1, bottom), bottom - top)
          << "no cut at x " << x;
    }
    for (int y : ys) {
      EXPECT_GT(InkIn(page, left, y - 1, right, y + 1), right - left)
          << "no cut at y " << y;
    }
    // Runs three pixels past top and bottom, which lie two inside the grid, so the ends of the
    // lines at its edge go as well.
    for (int x : xs) {
      for (int y = top - 3; y <= bottom + 3; ++y) {
        // Pixels are stored row by row. Three columns are cleared, the same three that the check
        // above counted.
        for (int k = -1; k <= 1; ++k) page.pixels[y * page.width + x + k] = 255;
      }
    }
    for (int y : ys) {
      for (int x = left - 3; x <= right + 3; ++x) {
        for (int k = -1; k <= 1; ++k)
          page.pixels[(y + k) * page.width + x] = 255;
      }
    }
    for (int x : xs) {
      // Leaves out the outer side of a cut at the left edge of the grid, where the margin begins.
      // The box stops at x - 2, since x - 1 was wiped and would prove nothing.
      if (x > left) {
        EXPECT_EQ(InkIn(page, x - band, top, x - 2, bottom), 0) << "x " << x;
      }
      if (x < right) {
        EXPECT_EQ(InkIn(page, x + 2, top, x + band, bottom), 0) << "x " << x;
      }
    }
    for (int y : ys) {
      // The same for the cuts across: at the top and bottom edges of the grid just the inner side
      // is checked.
      if (y > top) {
        EXPECT_EQ(InkIn(page, left, y - band, right, y - 2), 0) << "y " << y;
      }
      if (y < bottom) {
        EXPECT_EQ(InkIn(page, left, y + 2, right, y + band), 0) << "y " << y;
      }
    }
  }
}

// The words below the slips tell how many dashed lines to fold along, and
// each slip has as many, where its panels meet.
TEST_F(PrintTest, TellsHowToFoldAlongTheDashedLinesThatEachSlipHas) {
  const SlipLayout layout(PaperNamed("a4")->width, PaperNamed("a4")->height);
  const Rect grid = layout.Grid();
  // The strip under the grid, as wide as the page, where the folding words stand.
  const Rect margin{0, grid.bottom(), layout.page_width(),
                    layout.page_height() - grid.bottom()};
  for (int64_t p = 0; p < layout.PageCount(Names().size()); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const std::string words = TextIn(Pdf(), p, margin);
    const int told = DashedLinesTold(words);
    // Stops here if the words are wrong, since two lines are compared by index below.
    ASSERT_EQ(told, 2) << words;
    const GreyPage page = RenderPage(Pdf(), p);
    // The last page may be part full. With nine names and, say, four slips to a page, page 2 would
    // hold 9 - 8 = 1.
    const int64_t slips = std::min<int64_t>(
        layout.SlipsPerPage(), Names().size() - p * layout.SlipsPerPage());
    for (int i = 0; i < slips; ++i) {
      SCOPED_TRACE("slip " + std::to_string(i));
      const Rect slip = layout.Slip(i);
      const std::vector<int> lines = DashedLines(page, slip);
      ASSERT_EQ(lines.size(), size_t(told));
      const Rect message = SlipLayout::Message(slip);
      // The folds are the top and bottom edges of the message panel. Pixel rows are whole numbers
      // and the edges need not be, hence the leeway of 1.5.
      EXPECT_NEAR(lines[0], message.y, 1.5);
      EXPECT_NEAR(lines[1], message.bottom(), 1.5);
    }
  }
}

// The pages that pdfinfo counts in pdf.
int PageCount(const std::string& pdf) {
  const std::string info = RunProgram({"pdfinfo", pdf}).out;
  const size_t at = info.find("Pages:");
  // The 6 skips "Pages:", and stoi skips the blanks after it. -1 stands for no such line and
  // equals no real count.
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// After two leave and four join, the slips printed are those of the
// givers with a new receiver only, the same as the text slips, in the
// order of the names file, filling the pages.
TEST(PrintUpdateTest, PrintsTheSlipsOfTheGiversWithANewReceiverOnly) {
  TempDir dir;
  std::string names;
  for (int k = 1; k <= 12; ++k) names += "P" + std::to_string(k) + "\n";
  WriteFileBytes(dir / "party.txt", names);
  // This first draw gives the earlier pairs, which --update starts from below.
  ASSERT_EQ(RunCli({"-s1", dir / "party.txt"}).status, 0);
  std::map<std::string, std::string> had;
  for (const auto& [giver, receiver] :
       Pairs(ReadFileBytes(dir / "frostled-party.txt"))) {
    had[giver] = receiver;
  }
  // Each replacement takes out one name with its newline and puts two in its place, in the middle
  // of the list, so 12 names become 14 and the order of the slips is tested too.
  names.replace(names.find("P5\n"), 3, "Nan\nNed\n");
  names.replace(names.find("P9\n"), 3, "Nia\nNoa\n");
  WriteFileBytes(dir / "party.txt", names);
  const CliRun run = RunCli(
      {"-s2", "--update", dir / "frostled-party.txt", "--slips", dir / "slips",
       "--print", dir / "slips.pdf", "--paper=a4", dir / "party.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::pair<std::string, std::string>> changed;
  std::map<std::string, std::string> slips;
  for (const auto& pair : Pairs(ReadFileBytes(dir / "frostled-party.txt"))) {
    // For someone who has just joined, had[] gives an empty string, which equals no receiver, so
    // they count as changed.
    if (had[pair.first] == pair.second) continue;
    changed.push_back(pair);
    slips[pair.first + ".txt"] = "<file>";
  }
  const SlipLayout layout(PaperNamed("a4")->width, PaperNamed("a4")->height);
  // More than a page, fewer than everyone.
  ASSERT_GT(changed.size(), static_cast<size_t>(layout.SlipsPerPage()));
  // At most 12 of the 14 givers may have changed, so at least two keep their receiver and must get
  // no slip.
  ASSERT_LT(changed.size(), 13u);
  const std::map<std::string, std::string> folder = Tree(dir / "slips");
  std::map<std::string, std::string> named;
  // Keeps the file names and drops the texts, so that the comparison is about who got a slip.
  for (const auto& [name, text] : folder) named[name] = "<file>";
  EXPECT_EQ(named, slips);
  const std::string count = std::to_string(changed.size());
  EXPECT_NE(run.out.find("Wrote " + count + " slips to"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Wrote " + count + " printed slips to"),
            std::string::npos)
      << run.out;
  const std::string pdf = dir / "slips.pdf";
  const int64_t pages = layout.PageCount(static_cast<int64_t>(changed.size()));
  ASSERT_EQ(PageCount(pdf), pages);
  // Goes over all the places on all the pages, past the last slip too, because those left over
  // must be blank.
  for (int64_t k = 0; k < pages * layout.SlipsPerPage(); ++k) {
    const Rect slip = layout.Slip(static_cast<int>(k % layout.SlipsPerPage()));
    const int64_t page = k / layout.SlipsPerPage();
    const bool used = k < static_cast<int64_t>(changed.size());
    SCOPED_TRACE("slip " + std::to_string(k));
    EXPECT_EQ(Squeezed(TextIn(pdf, page, SlipLayout::Front(slip))),
              used ? changed[k].first + "Openinprivate" : "");
    // No note was given, so the message ends with the receiver's name.
    EXPECT_EQ(Squeezed(TextIn(pdf, page, SlipLayout::Message(slip))),
              used ? "YouaretheSecretSantaof" + changed[k].second : "");
  }
}

// A party table's wishes print under each receiver's name, inside.
TEST(PrintTableTest, PrintsTheReceiversWishesUnderTheirName) {
  TempDir dir;
  // In CSV a doubled quote within quotes is one quote, so Carla's field reads: tea, "green".
  // Bert's is empty.
  WriteFileBytes(
      dir / "party.csv",
      "Name,Wishes\nAnna,warm socks\nBert,\nCarla,\"tea, \"\"green\"\"\"\n");
  // Bert's empty entry means that the words "Their wishes:" must be left out as well when there
  // are none.
  const std::map<std::string, std::string> wishes = {
      {"Anna", "Their wishes: warm socks"},
      {"Bert", ""},
      {"Carla", "Their wishes: tea, \"green\""}};
  const CliRun run = RunCli(
      {"-s2", "--paper=a4", "--print", dir / "slips.pdf", dir / "party.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const SlipLayout layout(PaperNamed("a4")->width, PaperNamed("a4")->height);
  const auto pairs = Pairs(ReadFileBytes(dir / "frostled-party.csv"));
  ASSERT_EQ(pairs.size(), 3u);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::string& receiver = pairs[i].second;
    SCOPED_TRACE(receiver);
    // Looks at page 0 alone, so the three slips have to fit on one page.
    EXPECT_EQ(Squeezed(TextIn(dir / "slips.pdf", 0,
                              SlipLayout::Message(layout.Slip(int(i))))),
              Squeezed("You are the Secret Santa of" + receiver +
                       wishes.at(receiver)));
  }
}

// The page size that pdfinfo tells of pdf.
std::string PageSize(const std::string& pdf) {
  const std::string info = RunProgram({"pdfinfo", pdf}).out;
  const size_t at = info.find("Page size:");
  if (at == std::string::npos) return "none";
  // The 10 is the length of "Page size:"; the value starts after the blanks that follow and runs
  // to the end of its line.
  const size_t begin = info.find_first_not_of(' ', at + 10);
  return info.substr(begin, info.find('\n', at) - begin);
}

TEST(PrintPaperTest, TakesThePaperAskedForElseTheSystemsSetting) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "papersize", "# the paper of this system\nletter\n");
  // A locale whose paper is letter, made for the test.
  ASSERT_EQ(RunProgram({"localedef", "-i", "en_US", "-f", "UTF-8",
                        dir / "en_US.UTF-8"})
                .status,
            0);
  // Points are 1/72 inch: 210 mm / 25.4 * 72 = 595.276 for A4, and 8.5 * 72 = 612 for letter.
  // pdfinfo adds the name in brackets for these two, but not for the A5 and legal sizes below.
  const std::string a4 = "595.276 x 841.89 pts (A4)";
  const std::string letter = "612 x 792 pts (letter)";
  // Rules out the other sources, so that LC_PAPER decides: PAPERCONF points to a file that does
  // not exist, and LC_ALL, which would override LC_PAPER, is named without a value to unset it.
  // LOCPATH makes the locale built above the one found.
  const std::vector<std::string> us_locale = {"PAPERCONF=" + (dir / "none"),
                                              "LC_ALL", "LOCPATH=" + dir.path(),
                                              "LC_PAPER=en_US.UTF-8"};
  // Shows the order in which the sources count: --paper, then PAPERSIZE, then the setting file,
  // then the locale. An unknown PAPERSIZE is passed over, and the C locale ends in A4.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string size;
  } cases[] = {
      {"PAPERSIZE", {}, {"PAPERSIZE=letter"}, letter},
      {"PAPERSIZE in capitals", {}, {"PAPERSIZE=A4"}, a4},
      {"PAPERSIZE of another paper",
       {},
       {"PAPERSIZE=a5"},
       "419.528 x 595.276 pts"},
      {"--paper over PAPERSIZE", {"--paper=a4"}, {"PAPERSIZE=letter"}, a4},
      {"--paper letter", {"--paper", "letter"}, {"PAPERSIZE=a4"}, letter},
      // As PAPERSIZE and paperconf take them: any case, any paper known.
      {"--paper in capitals", {"--paper=A4"}, {"PAPERSIZE=letter"}, a4},
      {"--paper capitalised", {"--paper", "Letter"}, {"PAPERSIZE=a4"}, letter},
      {"--paper of another paper",
       {"--paper=A5"},
       {"PAPERSIZE=letter"},
       "419.528 x 595.276 pts"},
      {"--paper legal", {"--paper=Legal"}, {"PAPERSIZE=a4"}, "612 x 1008 pts"},
      {"the setting file",
       {},
       {"PAPERSIZE", "PAPERCONF=" + (dir / "papersize")},
       letter},
      {"LC_PAPER without a setting",
       {},
       {us_locale[0], us_locale[1], us_locale[2], us_locale[3], "PAPERSIZE"},
       letter},
      {"LC_PAPER past an unknown PAPERSIZE",
       {},
       {us_locale[0], us_locale[1], us_locale[2], us_locale[3],
        "PAPERSIZE=bogus"},
       letter},
      {"the C locale",
       {},
       {"PAPERSIZE", "PAPERCONF=" + (dir / "none"), "LC_ALL", "LC_PAPER=C"},
       a4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {FROSTLE_DRAW_PATH, "-s1"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"--no-clobber", "--output", dir / "results.txt",
                             "--print", dir / "slips.pdf", dir / "party.txt"});
    ASSERT_EQ(RunProgram(argv, c.env).status, 0);
    EXPECT_EQ(PageSize(dir / "slips.pdf"), c.size);
    // Both files must go before the next case, or --no-clobber would refuse to replace them.
    std::remove((dir / "slips.pdf").c_str());
    std::remove((dir / "results.txt").c_str());
  }
}

// The creation date that pdfinfo tells of pdf, in ISO 8601, or "" for none.
std::string CreationDate(const std::string& pdf) {
  const std::string info = RunProgram({"pdfinfo", "-isodates", pdf}).out;
  const size_t at = info.find("CreationDate:");
  if (at == std::string::npos) return "";
  // The 13 is the length of "CreationDate:".
  const size_t begin = info.find_first_not_of(' ', at + 13);
  return info.substr(begin, info.find('\n', at) - begin);
}

TEST(PrintDateTest, TheSameDrawMakesTheSameBytesDatedOnlyBySourceDateEpoch) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCarla\nDora\nEmil\n");
  // 1734567890 is 20076 whole days and 1490 seconds, which gives 00:24:50 on its day. 253402300799
  // is the last second of the year 9999, so one more is already out of range.
  const struct {
    const char* epoch;  // null: unset
    std::string date;
  } cases[] = {
      {nullptr, ""},
      {"0", "1970-01-01T00:00:00Z"},
      {"1734567890", "2024-12-19T00:24:50Z"},
      {"253402300799", "9999-12-31T23:59:59Z"},
      // Not a count of seconds up to the year 9999: as if unset.
      {"", ""},
      {"soon", ""},
      {"-5", ""},
      {"12abc", ""},
      {" 12", ""},
      {"253402300800", ""},
      {"99999999999999999999", ""},
  };
  for (const auto& c : cases) {
    // The null case is told apart first, because a std::string cannot be made from a null pointer.
    SCOPED_TRACE(c.epoch ? "SOURCE_DATE_EPOCH \"" + std::string(c.epoch) + "\""
                         : "no SOURCE_DATE_EPOCH");
    const std::string epoch = c.epoch
                                  ? "SOURCE_DATE_EPOCH=" + std::string(c.epoch)
                                  : "SOURCE_DATE_EPOCH";
    std::string pdfs[2];
    // The two PDFs go to different paths, so a path that found its way into the bytes would show
    // up as a difference.
    for (int run = 0; run < 2; ++run) {
      const std::string pdf = dir / ("slips" + std::to_string(run) + ".pdf");
      ASSERT_EQ(
          RunProgram({FROSTLE_DRAW_PATH, "-s5", "--paper=a4", "--output",
                      dir / "results.txt", "--print", pdf, dir / "party.txt"},
                     {epoch})
              .status,
          0);
      pdfs[run] = ReadFileBytes(pdf);
      EXPECT_EQ(CreationDate(pdf), c.date);
    }
    // Compared inside EXPECT_TRUE, so a failure prints the message and not the bytes of two PDFs.
    EXPECT_TRUE(pdfs[0] == pdfs[1]) << "the same draw made different PDFs";
  }
}

}  // namespace
}  // namespace frostle
